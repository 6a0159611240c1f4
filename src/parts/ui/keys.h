#pragma once

#include <QKeyEvent>

namespace parts {

// Enter on either keyboard block.
inline bool isEnter(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace parts

#pragma once

#include "platform/prompter.h"

#include <QPointer>
#include <QWidget>

namespace platform {

// The Prompter of the running program: Qt message boxes and input dialogs.
class WidgetPrompter final : public Prompter
{
public:
    Answer message(const QString &text, const QString &title, Buttons buttons, Icon icon) override;
    std::optional<QString> input(const QString &prompt, const QString &title, const QString &defaultText) override;
    void setParentWindow(QWidget *parent) override { m_parent = parent; }

    // Shown as the title of boxes that give none of their own.
    void setApplicationTitle(const QString &title) override { m_applicationTitle = title; }

private:
    QString titleOr(const QString &title) const { return title.isEmpty() ? m_applicationTitle : title; }

    QPointer<QWidget> m_parent;
    QString m_applicationTitle;
};

} // namespace platform

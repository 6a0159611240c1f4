/*
 * Passes parts-file text to the dbase code page functions in both directions, without trimming or
 * checking its length.
 */
#include "parts/stocklayout.h"

#include "dbase/codepage.h"

#include <QDir>
#include <QFileInfo>

namespace parts {

namespace stock {

QString decodeText(QByteArrayView bytes)
{
    return dbase::decodeText(bytes.data(), bytes.size());
}

platform::Result<QByteArray> encodeText(const QString &text)
{
    return dbase::encodeText(text);
}

} // namespace stock

} // namespace parts

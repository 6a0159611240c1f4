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

QString findFileNoCase(const QString &directory, const QString &fileName)
{
    const QDir dir(directory);
    if (QFileInfo::exists(dir.filePath(fileName)))
        return dir.filePath(fileName);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &entry : entries) {
        if (entry.compare(fileName, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return dir.filePath(fileName);
}

} // namespace parts

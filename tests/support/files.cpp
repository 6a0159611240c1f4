#include "files.h"

#include "dbase/table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace testsupport {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size()) << path.toStdString();
}

void writeTable(const QString &path, const std::vector<dbase::FieldInfo> &fields,
    const std::vector<std::vector<dbase::Value>> &rows)
{
    auto builder = dbase::TableBuilder::create(fields);
    ASSERT_TRUE(builder) << builder.error().message.toStdString();
    for (const auto &row : rows) {
        auto added = builder->addRow(row);
        ASSERT_TRUE(added) << added.error().message.toStdString();
    }
    auto saved = builder->save(path, { .replace = true });
    ASSERT_TRUE(saved) << saved.error().message.toStdString();
}

} // namespace testsupport

/*
 * Reads and writes the files tests work on, from raw bytes to whole dBASE tables. Bulletin rows
 * are turned into fields and values, then pass through writeTable() and its table builder to disk.
 * A failed write is reported by an ASSERT, which leaves only the helper it stands in, so the
 * calling test keeps running.
 */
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
    // absolutePath() resolves a relative path against the current directory, so even a bare file
    // name yields a folder to make.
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

void writeBulletinIndex(const QString &path, const std::vector<BulletinRow> &bulletins)
{
    std::vector<dbase::FieldInfo> fields;
    for (int f = 0; f < 10; ++f)
        fields.push_back({ QStringLiteral("F%1").arg(f), 'C', 20, 0 });
    // Only positions 1 and 4 are renamed; the others keep F0, F2 and so on. The memo added
    // afterwards lands at index 10.
    fields[1].name = QStringLiteral("ANNONCEUR");
    fields[4].name = QStringLiteral("SUJET");
    fields.push_back({ QStringLiteral("TEXTE"), 'M', 10, 0 });
    std::vector<std::vector<dbase::Value>> rows;
    for (const BulletinRow &bulletin : bulletins) {
        // One value per field, eleven in all; the eight not assigned below stay
        // default-constructed.
        std::vector<dbase::Value> values(fields.size());
        values[1] = dbase::Value(bulletin.advertiser);
        values[4] = dbase::Value(bulletin.subject);
        values[10] = dbase::Value(QString::fromUtf8(bulletin.text));
        rows.push_back(std::move(values));
    }
    writeTable(path, fields, rows);
}

} // namespace testsupport

#include "platform/filenames.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The one lookup of names without regard to case. findNoCase says whether the entry is there;
// pathNoCase always gives the path to use, the entry's own spelling when it exists.
TEST(FileNames, FoundWithoutRegardToCaseAndAMissingFileKeepsItsName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile(dir.filePath(QStringLiteral("Stock.Ntx"))).open(QIODevice::WriteOnly);
    QFile(dir.filePath(QStringLiteral("PRIXLIST.DBF"))).open(QIODevice::WriteOnly);
    struct Case
    {
        const char *asked;
        const char *found; // nullptr: no entry
        const char *path;
        const char *why;
    };
    const Case cases[] = {
        { "STOCK.NTX", "Stock.Ntx", "Stock.Ntx", "the entry's own spelling" },
        { "PRIXLIST.DBF", "PRIXLIST.DBF", "PRIXLIST.DBF", "an exact match" },
        { "prixtemp.dbf", nullptr, "prixtemp.dbf", "missing: where a new file goes" },
        { "../PRIXLIST.DBF", nullptr, "../PRIXLIST.DBF", "a path is no name to look up" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const QString asked = QString::fromLatin1(c.asked);
        const QString found = platform::findNoCase(dir.path(), asked);
        EXPECT_EQ(found, c.found ? dir.filePath(QString::fromLatin1(c.found)) : QString());
        EXPECT_EQ(
            platform::pathNoCase(dir.path(), asked), QDir(dir.path()).filePath(QString::fromLatin1(c.path)));
    }
}

} // namespace

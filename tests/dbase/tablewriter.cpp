// Another workstation writing one table at the same time as the tests: updates every `step`-th
// row from `first` (its text field QTY set to "<tag><row>") and appends `appends` rows of its own
// (FICHIER "<tag>-<n>"), each write on its own, as the program does.
//   dbase_tablewriter <directory> <table> <tag> <first> <step> <appends>
// Exits 0 when every write went in, 1 with the error otherwise.
#include "dbase/connection.h"
#include "dbase/recordset.h"

#include <QString>

#include <cstdio>
#include <cstdlib>

namespace {

int fail(const platform::Error &error)
{
    std::fprintf(stderr, "%s\n", error.message.toLocal8Bit().constData());
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 7) {
        std::fprintf(stderr, "usage: dbase_tablewriter <directory> <table> <tag> <first> <step> <appends>\n");
        return 2;
    }
    const QString tag = QString::fromLocal8Bit(argv[3]);
    const int first = std::atoi(argv[4]);
    const int step = std::max(1, std::atoi(argv[5]));
    const int appends = std::atoi(argv[6]);
    auto connection = dbase::Connection::open(QString::fromLocal8Bit(argv[1]));
    if (!connection)
        return fail(connection.error());
    auto rs = (*connection)->openRecordset(QString::fromLocal8Bit(argv[2]));
    if (!rs)
        return fail(rs.error());
    const int rows = (*rs)->recordCount();
    int appended = 0;
    for (int row = first; row < rows || appended < appends; row += step) {
        if (row < rows) {
            (*rs)->setAbsolutePosition(row + 1);
            if (auto set = (*rs)->setValue(QStringLiteral("QTY"), dbase::Value(tag + QString::number(row)));
                !set)
                return fail(set.error());
            if (auto written = (*rs)->update(); !written)
                return fail(written.error());
        }
        if (appended < appends) {
            if (auto added = (*rs)->addNew(); !added)
                return fail(added.error());
            if (auto set = (*rs)->setValue(QStringLiteral("FICHIER"),
                    dbase::Value(tag + QLatin1Char('-') + QString::number(appended)));
                !set)
                return fail(set.error());
            if (auto written = (*rs)->update(); !written)
                return fail(written.error());
            ++appended;
        }
    }
    return 0;
}

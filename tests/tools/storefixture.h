#pragma once

#include "dbase/value.h"
#include "files.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <vector>

namespace toolstest {

// A small store drive in a temporary folder: \PRG\ with MENU.EXE and QDVERS, \QDQD\ with a
// PRIXLIST, a CATALIST and the marker file, an empty \QDINFO\, and the built companion program
// copied into \QDQD\, as the client puts it there.
class StoreFixture final
{
public:
    StoreFixture();

    bool valid() const { return m_dir.isValid(); }
    QString root() const { return m_dir.path(); }
    QString prg() const { return m_dir.filePath(QStringLiteral("PRG")); }
    QString qdqd() const { return m_dir.filePath(QStringLiteral("QDQD")); }
    QString qdinfo() const { return m_dir.filePath(QStringLiteral("QDINFO")); }
    QString inPrg(const QString &name) const { return prg() + QLatin1Char('/') + name; }
    QString inQdqd(const QString &name) const { return qdqd() + QLatin1Char('/') + name; }
    QString inQdinfo(const QString &name) const { return qdinfo() + QLatin1Char('/') + name; }
    QString companionPath() const;

    struct Run
    {
        int exitCode = -1;
        QString errorOutput;
    };
    // Runs the companion program from \QDQD\ with \PRG\ as its current directory, as the client does.
    // `logFile` non-empty sets TORNBELLE_COMPANION_LOG.
    Run run(const QStringList &arguments, const QString &logFile = {}) const;
    // The lines of \QDQD\COMPANION.LOG.
    QStringList logLines() const;

    // One value of a table's row (1-based, live rows in table order).
    dbase::Value value(const QString &directory, const QString &table, int row, const QString &field) const;

private:
    QTemporaryDir m_dir;
};

using testsupport::writeTable;

using testsupport::readFile;
using testsupport::writeFile;

} // namespace toolstest

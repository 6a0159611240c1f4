/*
 * Writes a price-list and a catalogue table into a temporary directory, so that a test can run the
 * conversion on real files and then look at the disk again. A test constructs a Store from rows,
 * calls openData to fill the connection and recordsets in state, and then runs the conversion on
 * state. The hooks in host write into the public lists and pass each file step to fileStep, which
 * performs it or makes it fail. failStep and the scripted answers must be set before the
 * conversion starts. The reading helpers open the tables anew and so show what the run left on
 * disk.
 */
#pragma once

#include "dbase/connection.h"
#include "dbase/filelock.h"
#include "dbase/table.h"
#include "files.h"
#include "platform/drivemap.h"
#include "platform/filenames.h"
#include "printers.h"
#include "resources/strings.h"
#include "scriptedprompter.h"
#include "startup/appstate.h"
#include "startup/convert.h"
#include "startup/pricetables.h"
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>

namespace convertfixture {

using namespace startup;
using Answer = platform::Prompter::Answer;

// A price list of the fixture: what the conversion reads of it; the other columns get fixed values.
struct ListRow
{
    const char *fichier;
    const char *codegro;
    std::optional<bool> utiliser; // nullopt: the field is empty
};

// A catalogue of the fixture. Categories not named have GRn and GRLn Null.
struct CatalogueRow
{
    const char *fichier;
    const char *desc; // the catalogue recordset's order
    std::optional<bool> utiliser;
    // Keyed by category number. The constructor looks up 1 to categoryCount and nothing else, so
    // an entry under another key has no effect; a nullptr value gives Null, like a missing key.
    std::map<int, const char *> gr;
    std::map<int, const char *> grl;
};

// Keeps Null and empty text apart: nullptr gives Null, "" gives a value holding an empty string.
// The bytes are read as Latin-1, so accented letters in a UTF-8 literal would come out wrong.
inline dbase::Value text(const char *value)
{
    return value ? dbase::Value(QString::fromLatin1(value)) : dbase::Value();
}

// PRIXLIST as the store system delivers it: the 45 columns, with types of its own choosing. With
// `memo`, PLUSDISPO is a memo field, so the table is a pair of files.
inline std::vector<dbase::FieldInfo> deliveredPriceListLayout(bool memo = false)
{
    std::vector<dbase::FieldInfo> fields = prixlist::usualFields(prixlist::deliveredFieldCount);
    // Replaced in place, so the field positions are the same in both layouts. The 10 characters in
    // the table are a block number; the text itself lies in the DBT file.
    if (memo)
        fields[prixlist::PlusDispo] = { prixlist::fieldName(prixlist::PlusDispo), 'M', 10, 0 };
    return fields;
}

// Fills a record by position, so memo and withCatno must be the ones the table's layout was made
// with. Positions not assigned here stay Null. index tells the records apart: 3 gives "Liste 03",
// "Fournisseur 3" and "FAM3".
inline std::vector<dbase::Value> priceListValues(
    const ListRow &row, int index, bool withCatno, const char *catno, bool memo = false)
{
    std::vector<dbase::Value> values(size_t(prixlist::deliveredFieldCount + (withCatno ? 1 : 0)));
    values[prixlist::Utiliser] = row.utiliser ? dbase::Value(*row.utiliser) : dbase::Value();
    // Two digits keep text order equal to row order up to 99: "Liste 02" sorts before "Liste 10",
    // while "Liste 2" would sort after it. openData orders by this column.
    values[prixlist::Desc] = dbase::Value(QStringLiteral("Liste %1").arg(index, 2, 10, QLatin1Char('0')));
    values[prixlist::Fichier] = text(row.fichier);
    values[prixlist::DateEff] = dbase::Value(QDate(2004, 3, 1));
    values[prixlist::CodeGro] = text(row.codegro);
    values[prixlist::CoutDe] = dbase::Value(2);
    values[prixlist::Pct1] = dbase::Value(12.5);
    values[prixlist::Fournis] = dbase::Value(QStringLiteral("Fournisseur %1").arg(index));
    values[prixlist::subGroupPosition(3)] = dbase::Value(QStringLiteral("SG3"));
    values[prixlist::subGroupPctPosition(3)] = dbase::Value(4.5);
    values[prixlist::FicFamille] = dbase::Value(QStringLiteral("FAM%1").arg(index));
    // With a one-digit index this is 7 characters times 40, so 280 in all, more than the 254 a
    // character field can hold.
    if (memo)
        values[prixlist::PlusDispo] = dbase::Value(QStringLiteral("Note %1 ").arg(index).repeated(40));
    if (withCatno)
        values[prixlist::Catno] = text(catno);
    return values;
}

using testsupport::writeTable;
inline QByteArray fileBytes(const QString &path)
{
    return testsupport::readFile(path);
}

// A working directory with PRIXLIST and CATALIST, the shared state over it, and a host that records
// what the conversion showed and can make one file step fail.
class Store
{
public:
    // Writes both tables, keeps the bytes of the price list, and connects host and state to this
    // object. The hooks capture this and state holds the address of prompter, so a Store must stay
    // where it was constructed. catnos goes by the index in lists and may be shorter, the rest
    // being Null; without withCatno it is ignored.
    Store(const std::vector<ListRow> &lists, const std::vector<CatalogueRow> &catalogues,
        bool withCatno = false, const std::vector<const char *> &catnos = {}, bool memo = false)
    {
        EXPECT_TRUE(m_dir.isValid());
        std::vector<dbase::FieldInfo> listFields = deliveredPriceListLayout(memo);
        if (withCatno)
            listFields.push_back({ QStringLiteral("CATNO"), 'C', 254, 0 });
        std::vector<std::vector<dbase::Value>> listRows;
        for (size_t i = 0; i < lists.size(); ++i)
            listRows.push_back(
                priceListValues(lists[i], int(i), withCatno, i < catnos.size() ? catnos[i] : nullptr, memo));
        writeTable(file(QStringLiteral("PRIXLIST.DBF")), listFields, listRows);

        std::vector<dbase::FieldInfo> catalogueFields = {
            { QStringLiteral("FICHIER"), 'C', 3, 0 },
            { QStringLiteral("DESC"), 'C', 30, 0 },
            { QStringLiteral("UTILISER"), 'L', 1, 0 },
            { QStringLiteral("DATEEFF"), 'D', 8, 0 },
            { QStringLiteral("DATESTK"), 'D', 8, 0 },
        };
        // The rows below are filled by position and must push their values in this same order: GR,
        // GRD, GRL.
        for (int n = 1; n <= catalist::categoryCount; ++n) {
            catalogueFields.push_back({ catalist::grField(n), 'C', 4, 0 });
            catalogueFields.push_back({ catalist::grdField(n), 'C', 25, 0 });
            catalogueFields.push_back({ catalist::grlField(n), 'C', 4, 0 });
        }
        std::vector<std::vector<dbase::Value>> catalogueRows;
        for (const CatalogueRow &c : catalogues) {
            std::vector<dbase::Value> row
                = { text(c.fichier), text(c.desc), c.utiliser ? dbase::Value(*c.utiliser) : dbase::Value(),
                      dbase::Value(QDate(2004, 2, 1)), dbase::Value() };
            for (int n = 1; n <= catalist::categoryCount; ++n) {
                row.push_back(c.gr.count(n) ? text(c.gr.at(n)) : dbase::Value());
                row.push_back(dbase::Value(QStringLiteral("Categorie %1").arg(n)));
                row.push_back(c.grl.count(n) ? text(c.grl.at(n)) : dbase::Value());
            }
            catalogueRows.push_back(row);
        }
        writeTable(file(QStringLiteral("CATALIST.DBF")), catalogueFields, catalogueRows);
        // Read after writing and before a conversion can touch the files, so a test can compare
        // them byte for byte with what a run leaves.
        m_originalPriceList = fileBytes(file(QStringLiteral("PRIXLIST.DBF")));
        m_originalMemo = fileBytes(file(QStringLiteral("PRIXLIST.DBT")));

        host.setProgress = [this](const QString &text) { progress.append(text); };
        host.showErrorWindow = [this] { errorWindows.append(state.gsErrMsg); };
        host.unloadFrame = [this] { ++frameUnloads; };
        host.fileStep = [this](FileStep step, const QString &source, const QString &destination) {
            return fileStep(step, source, destination);
        };
        state.prompter = &prompter;
        state.gvRepTravail = QStringLiteral("C:\\QDQD\\");
    }

    QString file(const QString &name) const { return QDir(m_dir.path()).filePath(name); }
    QByteArray originalPriceList() const { return m_originalPriceList; }
    QByteArray originalMemo() const { return m_originalMemo; }

    // The connection comes first because the recordsets are opened from it. A failed ASSERT
    // returns from this function alone: the calling test goes on, with the remaining recordsets
    // unset, unless it checks for a fatal failure itself.
    void openData()
    {
        auto connection = dbase::Connection::open(m_dir.path());
        ASSERT_TRUE(connection) << connection.error().message.toStdString();
        state.gcnListes = std::move(*connection);
        auto prix = state.gcnListes->openRecordset(QStringLiteral("SELECT * FROM PRIXLIST ORDER BY [DESC]"));
        ASSERT_TRUE(prix) << prix.error().message.toStdString();
        state.grsPrixList = std::move(*prix);
        auto codes = state.gcnListes->openRecordset(QStringLiteral("SELECT FICHIER, CODEGRO FROM PRIXLIST"));
        ASSERT_TRUE(codes) << codes.error().message.toStdString();
        state.grsPrixCodes = std::move(*codes);
        auto cata = state.gcnListes->openRecordset(QStringLiteral("SELECT * FROM CATALIST ORDER BY [DESC]"));
        ASSERT_TRUE(cata) << cata.error().message.toStdString();
        state.grsCataList = std::move(*cata);
    }

    std::shared_ptr<dbase::Table> table(const QString &name) const
    {
        auto opened = dbase::Table::open(platform::findNoCase(m_dir.path(), name));
        EXPECT_TRUE(opened) << name.toStdString() << ": "
                            << (opened ? "" : opened.error().message.toStdString());
        return opened ? *opened : nullptr;
    }

    // CATNO of each list by file code, Null read as "" (no CATNO column: nothing).
    QMap<QString, QString> catnos() const
    {
        QMap<QString, QString> result;
        const auto prix = table(QStringLiteral("PRIXLIST.DBF"));
        const int fichier = prix->fieldIndex(QStringLiteral("FICHIER"));
        const int catno = prix->fieldIndex(QStringLiteral("CATNO"));
        // If a file code occurs twice, the later record wins, as insert replaces the earlier
        // entry.
        for (int r = 0; r < prix->recordCount(); ++r)
            result.insert(
                prix->value(r, fichier).toString(), catno < 0 ? QString() : prix->value(r, catno).toString());
        return result;
    }

    // GRL1 to GRL9 of a catalogue, Null as "-".
    QString categoriesInUse(const char *fichier) const
    {
        // The first record with this file code decides. AB in GRL1 and Null in the other eight
        // gives "AB - - - - - - - -"; an unknown code gives an empty string, unlike a catalogue
        // without categories, which gives nine dashes.
        const auto cata = table(QStringLiteral("CATALIST.DBF"));
        for (int r = 0; r < cata->recordCount(); ++r) {
            if (cata->value(r, cata->fieldIndex(QStringLiteral("FICHIER"))).toString()
                != QLatin1String(fichier))
                continue;
            QStringList codes;
            for (int n = 1; n <= catalist::categoryCount; ++n) {
                const dbase::Value grl = cata->value(r, cata->fieldIndex(catalist::grlField(n)));
                codes.append(grl.isNull() ? QStringLiteral("-") : grl.toString());
            }
            return codes.join(QLatin1Char(' '));
        }
        return {};
    }

    AppState state;
    ConvertHost host;
    testsupport::ScriptedPrompter prompter;
    QStringList progress;
    QStringList errorWindows;
    int frameUnloads = 0;
    QStringList steps; // "Replace PRIXTEMP.DBF PRIXLIST.DBF"
    // With 1, the first step is performed, the second fails and the later ones are performed
    // again, so whatever the conversion does after the failure takes real effect.
    int failStep = -1; // 0-based index of the file step that fails, -1 for none

private:
    // Records the step before deciding its fate, so a failed one is listed too. Directories are
    // left out, as the temporary path changes from run to run.
    platform::Result<void> fileStep(FileStep step, const QString &source, const QString &destination)
    {
        // Indexed by the enum's value, so the names must stand in the order of FileStep.
        static const char *const names[] = { "Delete", "Move", "Copy", "Replace" };
        const int index = int(steps.size());
        steps.append(QStringLiteral("%1 %2 %3")
                         .arg(QLatin1String(names[int(step)]), QFileInfo(source).fileName(),
                             QFileInfo(destination).fileName())
                         .trimmed());
        if (index != failStep)
            return performFileStep(step, source, destination);
        // A failing Copy is the only failure that changes the disk; the other steps fail with the
        // files as they were.
        if (step == FileStep::Copy) {
            // A copy cut off half-way leaves half a file behind, as a full disk would.
            QFile out(destination);
            if (out.open(QIODevice::WriteOnly))
                out.write(fileBytes(source).left(100));
        }
        return platform::makeError(platform::Error::Code::Io, QStringLiteral("disk full"));
    }

    QTemporaryDir m_dir;
    QByteArray m_originalPriceList;
    QByteArray m_originalMemo;
};

} // namespace convertfixture

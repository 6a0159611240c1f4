#include "startup/convert.h"

#include "dbase/connection.h"
#include "dbase/filelock.h"
#include "dbase/recordset.h"
#include "dbase/table.h"
#include "platform/drivemap.h"
#include "platform/errornumbers.h"
#include "platform/filenames.h"
#include "platform/fileop.h"
#include "platform/prompter.h"
#include "startup/appstate.h"
#include "startup/errmsg.h"
#include "startup/logging.h"
#include "startup/pricetables.h"
#include "startup/statusdisplay.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <memory>

namespace startup {

using platform::Error;
using platform::makeError;
using platform::Result;

namespace {

const QString prixlistFile = QStringLiteral("PRIXLIST.DBF");
const QString prixtempFile = QStringLiteral("PRIXTEMP.DBF");
// The full rewrite's copy of PRIXTEMP, renamed over PRIXLIST once it is complete. A .DBF name, so a
// memo file beside it gets the matching .DBT name.
const QString stagingFile = QStringLiteral("PRIXNEW.DBF");
const QString deliveredProgram = QStringLiteral("QUELVARI.NEW");
const QString installedProgram = QStringLiteral("QUELVARI.EXE");

} // namespace

Result<void> performFileStep(FileStep step, const QString &source, const QString &destination)
{
    return platform::fileStep(step, source, destination);
}

namespace {

// One run of the conversion, in either mode.
class Converter final
{
public:
    Converter(AppState &state, ConvertHost &host)
        : m_state(state)
        , m_host(host)
    {
    }

    bool fullMode();
    bool normalMode();

private:
    void commonStart();
    Result<void> rewrite();
    Result<void> rebuild();
    Result<void> fileUnderCatalogue(dbase::Recordset &work);
    Result<void> replacePriceList(const QString &newTable);
    Result<void> requery(bool priceListReplaced);
    Result<void> needData() const;

    Result<void> step(FileStep fileStep, const QString &source, const QString &destination = QString());
    void deleteTable(const QString &fileName);
    // The file of this name in the working directory, found without regard to case; the name as
    // given there when none exists.
    QString path(const QString &fileName) const;
    QString progressText(int position, int count) const;
    QString skippedAppendText(const QString &list, const QString &catalogue) const;
    void showError(const QString &text);
    void reportError(const Error &error);
    void message(const QString &text, platform::Prompter::Buttons buttons = platform::Prompter::Buttons::Ok,
        platform::Prompter::Icon icon = platform::Prompter::Icon::None);

    AppState &m_state;
    ConvertHost &m_host;
    QString m_directory;
    QStringList m_skippedAppends;
};

QString Converter::path(const QString &fileName) const
{
    return platform::pathNoCase(m_directory, fileName);
}

Result<void> Converter::step(FileStep fileStep, const QString &source, const QString &destination)
{
    if (m_host.fileStep)
        return m_host.fileStep(fileStep, source, destination);
    return performFileStep(fileStep, source, destination);
}

void Converter::deleteTable(const QString &fileName)
{
    const QString table = platform::findNoCase(m_directory, fileName);
    if (table.isEmpty())
        return;
    const QString memo = dbase::memoPathFor(table, true);
    // A file that cannot go (in use) is met in its state by the statement that follows.
    if (auto deleted = step(FileStep::Delete, table); !deleted)
        qCWarning(lcStartup) << "conversion:" << deleted.error().message;
    if (!memo.isEmpty()) {
        if (auto deleted = step(FileStep::Delete, memo); !deleted)
            qCWarning(lcStartup) << "conversion:" << deleted.error().message;
    }
}

void Converter::commonStart()
{
    QString workingDirectory;
    if (m_state.driveMap) {
        m_state.driveMap->setCurrentDirectory(m_state.gvRepTravail);
        workingDirectory = m_state.driveMap->resolve(m_state.gvRepTravail);
    }
    // The tables are those of the price-list connection, which stays on the directory it was opened
    // on even when the options have pointed the working directory elsewhere since; the delivered
    // program is looked for in the working directory.
    m_directory = m_state.gcnListes ? m_state.gcnListes->directory() : workingDirectory;
    if (workingDirectory.isEmpty())
        workingDirectory = m_directory;
    if (workingDirectory.isEmpty())
        return;

    const QString delivered = platform::findNoCase(workingDirectory, deliveredProgram);
    if (delivered.isEmpty() || !QFileInfo(delivered).isFile())
        return;
    const QString installed = platform::pathNoCase(workingDirectory, installedProgram);
    if (QFileInfo::exists(installed)) {
        if (auto deleted = step(FileStep::Delete, installed); !deleted)
            qCWarning(lcStartup) << "conversion:" << deleted.error().message;
    }
    if (auto moved = step(FileStep::Move, delivered, installed); !moved)
        qCWarning(lcStartup) << "conversion:" << moved.error().message;
}

Result<void> Converter::needData() const
{
    if (!m_state.gcnListes || m_directory.isEmpty())
        return makeError(Error::Code::Failed, QStringLiteral("the price-list connection is not open"));
    if (!m_state.grsPrixList || !m_state.grsPrixList->isOpen())
        return makeError(Error::Code::Failed, QStringLiteral("the price-list recordset is not open"));
    if (!m_state.grsCataList || !m_state.grsCataList->isOpen())
        return makeError(Error::Code::Failed, QStringLiteral("the catalogue recordset is not open"));
    return {};
}

QString Converter::progressText(int position, int count) const
{
    const long percent = count > 0 ? std::lrint(double(position) / double(count) * 100.0) : 100;
    return m_state.str(73) + QStringLiteral("...") + QString::number(percent) + QLatin1Char('%');
}

// The string table has no entry for these; they read in the clerk's language all the same. Each
// refusal says its own reason: a catalogue without a usable code (an empty FICHIER would end the
// list of codes), or codes that would no longer fit.
QString Converter::skippedAppendText(const QString &list, const QString &catalogue) const
{
    const bool english = m_state.language() == Language::English;
    if (!catnoCodeValid(catalogue)) {
        const QString text = english
            ? QStringLiteral("List %1: catalogue \"%2\" not added, its FICHIER is no catalogue code.")
            : QStringLiteral(
                "Liste %1 : catalogue « %2 » non ajouté, son FICHIER n'est pas un code de catalogue.");
        return text.arg(list, catalogue);
    }
    const QString text = english
        ? QStringLiteral("List %1: catalogue %2 not added, the list's catalogues would pass %3 characters.")
        : QStringLiteral(
            "Liste %1 : catalogue %2 non ajouté, les catalogues de la liste passeraient %3 caractères.");
    return text.arg(list, catalogue).arg(catnoMaxLength);
}

void Converter::message(
    const QString &text, platform::Prompter::Buttons buttons, platform::Prompter::Icon icon)
{
    if (m_state.prompter)
        m_state.prompter->message(text, QString(), buttons, icon);
}

void Converter::showError(const QString &text)
{
    m_state.gsErrMsg = text;
    if (m_host.showErrorWindow)
        m_host.showErrorWindow();
}

void Converter::reportError(const Error &error)
{
    qCWarning(lcStartup) << "conversion failed:" << error.message;
    showError(QStringLiteral("errConvert: ") + QLatin1Char('\n') + m_state.str(137) + QLatin1Char('\n')
        + QString::number(platform::errorNumber(error)) + QLatin1Char(' ') + error.message);
}

// The new table takes the place of PRIXLIST.DBF in one rename, so at every moment one complete
// PRIXLIST.DBF is there: the old one until the rename, the new one after it. The old file is held
// under an exclusive lock meanwhile, so no other program of the store is writing to it as it goes.
Result<void> Converter::replacePriceList(const QString &newTable)
{
    const QString target = path(prixlistFile);
    auto lock = dbase::FileLock::acquire(target, dbase::FileLock::Mode::Exclusive);
    if (!lock)
        return lock.error();

    const QString newMemo = dbase::memoPathFor(newTable, true);
    if (newMemo.isEmpty())
        return step(FileStep::Replace, newTable, target);

    // A table with memo fields is a pair of files: the old memo file is kept aside until the table
    // file is in, and put back if it cannot be.
    const QString oldMemo = dbase::memoPathFor(target, true);
    const QString targetMemo = oldMemo.isEmpty() ? dbase::memoPathFor(target, false) : oldMemo;
    const QString keptMemo = targetMemo + QStringLiteral(".OLD");
    if (!oldMemo.isEmpty()) {
        if (auto kept = step(FileStep::Copy, oldMemo, keptMemo); !kept) {
            QFile::remove(keptMemo);
            return kept;
        }
    }
    if (auto replaced = step(FileStep::Replace, newMemo, targetMemo); !replaced) {
        QFile::remove(keptMemo);
        return replaced;
    }
    auto replaced = step(FileStep::Replace, newTable, target);
    if (!replaced) {
        if (!oldMemo.isEmpty())
            (void)step(FileStep::Replace, keptMemo, targetMemo);
        else
            QFile::remove(targetMemo);
    }
    QFile::remove(keptMemo);
    return replaced;
}

Result<void> Converter::requery(bool priceListReplaced)
{
    if (auto done = m_state.grsPrixList->requery(); !done)
        return done;
    // The other price-list recordset read the table that was replaced: re-read it too, so that
    // nothing writes through a picture of the old file.
    if (priceListReplaced && m_state.grsPrixCodes && m_state.grsPrixCodes->isOpen()) {
        if (auto done = m_state.grsPrixCodes->requery(); !done)
            return done;
    }
    return m_state.grsCataList->requery();
}

// Full mode: PRIXTEMP gets the 45 delivered columns, a copy of it is made under a staging name and
// renamed over PRIXLIST. PRIXTEMP stays behind.
Result<void> Converter::rewrite()
{
    if (!m_state.gcnListes || m_directory.isEmpty())
        return makeError(Error::Code::Failed, QStringLiteral("the price-list connection is not open"));
    if (m_state.gcnListes->tablePath(QStringLiteral("PRIXLIST")).isEmpty())
        return makeError(Error::Code::NotFound, QStringLiteral("PRIXLIST.DBF is not in %1").arg(m_directory));

    deleteTable(prixtempFile);
    if (auto done = m_state.gcnListes->execute(prixlist::rewriteStatement()); !done)
        return done;

    const QString temp = path(prixtempFile);
    deleteTable(stagingFile);
    const QString staging = path(stagingFile);
    auto result = step(FileStep::Copy, temp, staging);
    if (result) {
        const QString tempMemo = dbase::memoPathFor(temp, true);
        if (!tempMemo.isEmpty())
            result = step(FileStep::Copy, tempMemo, dbase::memoPathFor(staging, false));
    }
    if (result)
        result = replacePriceList(staging);
    if (!result)
        deleteTable(stagingFile);
    return result;
}

Result<void> Converter::fileUnderCatalogue(dbase::Recordset &work)
{
    dbase::Recordset &catalogues = *m_state.grsCataList;
    const QString code = catalogues.value(catalist::fichierField()).toString().trimmed();
    const int catnoField = work.fieldIndex(prixlist::fieldName(prixlist::Catno));
    const int fichierField = work.fieldIndex(prixlist::fieldName(prixlist::Fichier));

    for (int n = 1; n <= catalist::categoryCount; ++n) {
        const QString grl = catalist::grlField(n);
        const dbase::Value gr = catalogues.value(catalist::grField(n));
        if (!catalist::categoryUsed(gr)) {
            if (auto done = catalogues.setValue(grl, dbase::Value()); !done)
                return done;
            continue;
        }
        const QString groupCode = catalist::categoryCode(gr, catalogues.value(grl));
        auto criteria = dbase::Criteria::parse(
            QStringLiteral("[CODEGRO] = ? AND [UTILISER] = True"), { dbase::Value(groupCode) });
        if (!criteria)
            return criteria.error();
        if (auto done = work.setFilter(*criteria); !done)
            return done;
        if (work.recordCount() == 0) {
            if (auto done = catalogues.setValue(grl, dbase::Value()); !done)
                return done;
            continue;
        }
        if (auto done = catalogues.setValue(grl, dbase::Value(groupCode)); !done)
            return done;
        for (work.moveFirst(); !work.eof(); work.moveNext()) {
            const QString catno = catnoText(work.value(catnoField));
            if (catnoContains(catno, code))
                break;
            auto appended = catnoAppend(catno, code);
            if (!appended) {
                // The list keeps the text it had; the clerk is told once the conversion is done.
                qCWarning(lcStartup) << "conversion:" << appended.error().message;
                m_skippedAppends.append(
                    skippedAppendText(work.value(fichierField).toString().trimmed(), code));
                continue;
            }
            if (auto done = work.setValue(catnoField, dbase::Value(*appended)); !done)
                return done;
            if (auto done = work.update(); !done)
                return done;
        }
    }
    work.clearFilter();
    return catalogues.update();
}

// Normal mode, once the question was answered OK: PRIXTEMP is built as PRIXLIST plus CATNO, CATNO is
// filled from the activated catalogues, and PRIXTEMP is renamed over PRIXLIST.
Result<void> Converter::rebuild()
{
    deleteTable(prixtempFile);
    for (const QString &statement : prixlist::addCatnoStatements()) {
        if (auto done = m_state.gcnListes->execute(statement); !done)
            return done;
    }
    auto opened = m_state.gcnListes->openRecordset(
        QStringLiteral("PRIXTEMP"), dbase::CursorType::Keyset, dbase::LockType::Optimistic);
    if (!opened)
        return opened.error();
    std::unique_ptr<dbase::Recordset> work = std::move(*opened);
    if (work->fieldIndex(prixlist::fieldName(prixlist::Catno)) < 0)
        return makeError(Error::Code::Failed, QStringLiteral("PRIXTEMP has no CATNO column"));

    dbase::Recordset &catalogues = *m_state.grsCataList;
    const int count = catalogues.recordCount();
    int position = 0;
    for (catalogues.moveFirst(); !catalogues.eof(); catalogues.moveNext()) {
        ++position;
        if (catalogues.value(catalist::utiliserField()).toBool()) {
            if (auto done = fileUnderCatalogue(*work); !done) {
                work->cancelUpdate();
                catalogues.cancelUpdate();
                return done;
            }
        }
        if (m_host.setProgress)
            m_host.setProgress(progressText(position, count));
    }
    work->close();
    work.reset();
    return replacePriceList(path(prixtempFile));
}

bool Converter::fullMode()
{
    commonStart();
    message(m_state.str(133), platform::Prompter::Buttons::Ok, platform::Prompter::Icon::Information);
    if (auto done = rewrite(); !done) {
        reportError(done.error());
        return false;
    }
    m_state.gbClosing = true;
    if (m_host.unloadFrame)
        m_host.unloadFrame();
    return false;
}

bool Converter::normalMode()
{
    commonStart();
    if (auto ready = needData(); !ready) {
        reportError(ready.error());
        return false;
    }
    if (m_state.grsPrixList->fieldCount() >= prixlist::fieldCount) {
        if (auto done = requery(false); !done) {
            reportError(done.error());
            return false;
        }
        return true;
    }

    const auto answer = m_state.prompter
        ? m_state.prompter->message(m_state.str(80), QString(), platform::Prompter::Buttons::OkCancel)
        : platform::Prompter::Answer::Cancel;
    if (answer != platform::Prompter::Answer::Ok) {
        message(m_state.str(82));
        m_state.gbClosing = true;
        return false;
    }

    if (auto done = rebuild(); !done) {
        reportError(done.error());
        return false;
    }
    if (!m_skippedAppends.isEmpty()) {
        qCWarning(lcStartup) << "conversion: catalogue codes left out of full membership texts:"
                             << m_skippedAppends.size();
        showError(
            QStringLiteral("errConvert: ") + QLatin1Char('\n') + m_skippedAppends.join(QLatin1Char('\n')));
    }
    message(m_state.str(81));
    if (auto done = requery(true); !done) {
        reportError(done.error());
        return false;
    }
    return true;
}

} // namespace

bool Convert(AppState &state, ConvertHost &host, ConvertMode mode)
{
    Converter converter(state, host);
    return mode == ConvertMode::Full ? converter.fullMode() : converter.normalMode();
}

ConvertHost windowHost(AppState &state)
{
    ConvertHost host;
    // The windows are looked up when used: the full mode unloads the frame the main window sits in.
    host.setProgress = [&state](const QString &text) {
        if (state.splashWindow)
            state.splashWindow->setStatus(text);
    };
    host.showErrorWindow = [&state] { ShowErrMsg(state); };
    host.unloadFrame = [&state] {
        if (state.unloadFrame)
            state.unloadFrame();
    };
    return host;
}

bool Convert(AppState &state, ConvertMode mode)
{
    ConvertHost host = windowHost(state);
    return Convert(state, host, mode);
}

} // namespace startup

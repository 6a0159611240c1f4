/*
 * Runs the update phase of a transfer: it compares program versions, offers a newer program, then
 * fetches the ticked index, programs, price lists and catalogues and has a companion program
 * process them. VerifMAJ sets the order and starts each step by a code through Download, which
 * passes it to runStep. A step that cannot go on returns a Failure, and Download hands that to
 * fail. A file that merely did not arrive shows in the link's blnEchec flag instead, which the
 * steps must read before commonEnd clears it. A stop by the user shows in blnCancel.
 */
#include "transfer/download.h"

#include "dbase/connection.h"
#include "dbase/recordset.h"
#include "platform/errornumbers.h"
#include "platform/prompter.h"
#include "resources/hiddenstrings.h"
#include "resources/strings.h"
#include "resources/version.h"
#include "startup/appstate.h"
#include "startup/modmain.h"
#include "transfer/downloadoptions.h"
#include "transfer/qdappel.h"
#include "transfer/setupenv.h"
#include "transfer/updatesignature.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QTime>

namespace transfer {

Q_LOGGING_CATEGORY(lcUpdate, "tornbelle.transfer.update")

namespace {

using platform::errElementNotFound;
using platform::errInvalidUseOfNull;
using platform::errNoCurrentRecord;
using platform::errNotConnected;
using platform::errObjectNotSet;
using platform::errSubscript;

// The time of day in the system's format, without a time zone.
QString systemTimeText()
{
    // The long format can hold a time zone field, which a bare QTime cannot fill: "HH:mm:ss t"
    // becomes "HH:mm:ss" once the letter and the space left behind are gone.
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return QLocale::system().toString(QTime::currentTime(), format.trimmed());
}

} // namespace

UpdatePhase::UpdatePhase(UpdatePhaseLinks links, UpdatePhaseData data)
    : l(links)
    , d(std::move(data))
{
    // A caller may supply its own starter and clock; the real ones step in only where the field
    // was left empty.
    if (!d.startDetached)
        d.startDetached = &platform::ProgramRunner::startDetached;
    if (!d.timeText)
        d.timeText = &systemTimeText;
}

QString UpdatePhase::str(int n) const
{
    return resources::loadString(d.giLang, n);
}

void UpdatePhase::reportLine(const QString &text)
{
    // No separator is added between time and text, so a list line reads like "10:15:30> ..." and
    // each entry ends with its own line break.
    l.strLog += d.timeText() + text + QStringLiteral("\r\n");
}

bool UpdatePhase::groupCodeAcceptable(const dbase::Value &codegro, const dbase::Value &pasObliger)
{
    // A present group code always passes; a missing one passes only when the list's PASOBLIGER
    // field is true.
    return !codegro.isNull() || pasObliger.toBool();
}

void UpdatePhase::VerifMAJ()
{
    // The installed version must be in the table before the "VER" step, because stepVersions sends
    // it with its request and the offer text below shows it.
    l.astrVersions[thisProgramRow][installedColumn] = runningVersionText();
    Download(QStringLiteral("VER"));

    const auto offered = newerVersionOnServer(l.astrVersions[thisProgramRow][serverColumn],
        resources::programVersionMajor, resources::programVersionMinor, resources::programVersionRevision);
    // An error here means the versions could not be compared. It goes to the log only, and the
    // whole phase ends before any tick is looked at.
    if (!offered) {
        qCDebug(lcUpdate) << "version check ended:" << offered.error().message;
        l.host.Deconnecte(false);
        return;
    }
    if (*offered) {
        const auto answer
            = l.prompter.message(offerText(d.giLang, l.astrVersions[thisProgramRow][installedColumn]),
                QString(), platform::Prompter::Buttons::YesNo, platform::Prompter::Icon::None);
        // Once the offer is accepted nothing else is fetched in this run, even if the update
        // program then fails to start; runUpdateProgram closes the connection itself. Any other
        // answer goes on with the ticked items.
        if (answer == platform::Prompter::Answer::Yes) {
            runUpdateProgram();
            return;
        }
    }

    const LabelMarks marks = markStorePrograms(l.astrVersions, d.giLang);
    const std::pair<int, const LabelMark *> labels[]
        = { { DownloadOptions::catalogueProgram, &marks.catalogueProgram },
              { DownloadOptions::accountingProgram, &marks.accountingProgram } };
    for (const auto &[option, mark] : labels) {
        l.options.setBold(option, mark->bold);
        // The caption is optional: without one the option keeps the caption it has.
        if (mark->caption)
            l.options.setCaption(option, *mark->caption);
    }

    // A stop left over from earlier would make the program, list and catalogue steps return at
    // once. The results of the Download calls below are not needed: a failed step has already been
    // reported, and the next ticked one still runs.
    l.link.setBlnCancel(false);
    if (l.options.ticked(DownloadOptions::indexArchive))
        Download(QStringLiteral("REP"));
    if (l.options.ticked(DownloadOptions::catalogueProgram))
        Download(QStringLiteral("DXN"));
    if (l.options.ticked(DownloadOptions::accountingProgram))
        Download(QStringLiteral("VXM"));
    const int mask = listMask(l.options.ticked(DownloadOptions::listsToUpdate),
        l.options.ticked(DownloadOptions::selectedLists), l.options.ticked(DownloadOptions::listsContaining));
    // The mask travels as the last character of the code, so it must stay a single digit. The bits
    // tested in listTaken are 1, 2 and 4, at most 7 together; "LST5", for example, asks for bits 1
    // and 4.
    if (mask != 0)
        Download(QStringLiteral("LST") + QString::number(mask));
    l.host.Deconnecte(false);
}

// The offer accepted: fetch UPDATE.EXE, end the transfer, and start it when it came whole from the
// publisher; then the program ends. Otherwise the clerk reads why in the report, and the program
// goes on.
void UpdatePhase::runUpdateProgram()
{
    const bool received = Download(QStringLiteral("UPD"));
    // Set before the connection is closed, since the program is expected to end. Only the path
    // that really ends it leaves the flag set; all others reach the reset at the bottom.
    l.gbClosing = true;
    l.host.Deconnecte(true);

    const QString path = d.updateProgramPath;
    if (!received) {
        // Whatever part of the file arrived is no program to keep.
        if (QFile::exists(path) && !QFile::remove(path))
            qCWarning(lcUpdate) << "cannot remove the incomplete update program";
        reportLine(str(53));
    } else {
        // The file is started only after both the key and the check of the file succeed. A missing
        // key is turned into the same kind of result, so that one branch handles both failures.
        const auto key = updatePublicKey(d.updateKeySetting);
        const auto checked = key ? verifyAndStripUpdate(path, *key) : platform::Result<void>(key.error());
        if (!checked) {
            qCWarning(lcUpdate) << "update program refused:" << checked.error().message;
            // Without a key verifyAndStripUpdate never ran on the file, so it is removed here.
            if (!key && QFile::exists(path))
                QFile::remove(path);
            // A file that is not there was not received; any other failure is a refusal.
            reportLine(str(checked.error().code == platform::Error::Code::NotFound ? 53 : 54));
        } else {
            platform::Command command;
            command.program = path;
            // The update program runs in the folder it was saved in, not in the current directory
            // of this process.
            command.workingDirectory = QFileInfo(path).absolutePath();
            // Detached, because the started program has to outlive this one, which ends right
            // after a successful start.
            const auto started = d.startDetached(command);
            if (started) {
                l.host.endProgram();
                return;
            }
            qCWarning(lcUpdate) << "update program not started:" << started.error().message;
            reportLine(str(53));
        }
    }
    // The program does not end after all: its close asks as usual.
    l.gbClosing = false;
    l.host.Deconnecte(false);
}

bool UpdatePhase::Download(const QString &strCode)
{
    // Only the "UPD" step ever sets this. For the other codes Download returns false even when
    // they succeed, so its result means something for "UPD" alone.
    bool received = false;
    if (const StepResult failure = runStep(strCode, received)) {
        fail(*failure);
        return false;
    }
    return received;
}

void UpdatePhase::fail(const Failure &failure)
{
    qCWarning(lcUpdate) << "update step failed:" << failure.number << failure.description;
    l.prompter.message(QStringLiteral("errDownload: ") + QString::number(failure.number) + QLatin1Char('\n')
            + failure.description + QLatin1Char('\n') + d.gvContact,
        QString(), platform::Prompter::Buttons::Ok);
    // A step that fails returns before commonEnd, so the request is ended here instead. The flag
    // stays set until the next runStep clears it.
    l.link.setBlnEchec(true);
    l.link.endRequest();
}

UpdatePhase::StepResult UpdatePhase::runStep(const QString &strCode, bool &received)
{
    // Codes are three letters, and only "LST" carries a digit after them. An unknown code fetches
    // nothing and just goes through commonEnd.
    const QString step = strCode.left(3);
    // A failure of an earlier step leaves blnEchec set; this step's waits must not take it for a
    // failure of their own file.
    l.link.setBlnEchec(false);
    if (step == QLatin1String("UPD"))
        return stepUpdate(received);
    if (step == QLatin1String("VER"))
        return stepVersions();
    if (step == QLatin1String("REP"))
        return stepIndex();
    if (step == QLatin1String("DXN"))
        return stepProgram(DownloadOptions::catalogueProgram);
    if (step == QLatin1String("VXM"))
        return stepProgram(DownloadOptions::accountingProgram);
    if (step == QLatin1String("LST")) {
        const QChar digit = strCode.isEmpty() ? QChar() : strCode.back();
        // A bare "LST" ends in the letter T and so gives mask 0, with which listTaken takes no
        // list; ticked catalogues are still offered.
        return stepLists(digit.isDigit() ? digit.digitValue() : 0);
    }
    return commonEnd();
}

UpdatePhase::StepResult UpdatePhase::request(const FileRequest &fileRequest)
{
    // A Failure from here means that the request could not be sent. Whether the file arrived is a
    // separate matter: callers test blnEchec right after, so they need both checks.
    if (auto sent = l.link.requestFile(fileRequest); !sent)
        return Failure { errNotConnected, sent.error().message };
    return std::nullopt;
}

UpdatePhase::StepResult UpdatePhase::commonEnd()
{
    // Outside update mode the list recordsets are read again, so that changes made to their tables
    // during the step become visible. A recordset that is not open, or a requery that fails, turns
    // the whole step into a Failure.
    if (!d.gbUpdateMode) {
        for (dbase::Recordset *recordset : { d.grsCataList, d.grsPrixList, d.grsPrixCodes }) {
            if (!recordset)
                return Failure { errObjectNotSet, QStringLiteral("A recordset of the lists is not open.") };
            if (auto requeried = recordset->requery(); !requeried)
                return Failure { startup::errorNumber(requeried.error()), requeried.error().message };
        }
    }
    // From here on the outcome of the step's last file is lost, so a step that needs it must read
    // the flag before calling commonEnd.
    l.link.setBlnEchec(false);
    l.link.endRequest();
    return std::nullopt;
}

UpdatePhase::StepResult UpdatePhase::stepUpdate(bool &received)
{
    if (auto failure = request({ QStringLiteral("UPDATE"), QStringLiteral("UPDA2"), QString(), QString() }))
        return failure;
    // Read before commonEnd, which clears the flag.
    received = !l.link.blnEchec();
    return commonEnd();
}

UpdatePhase::StepResult UpdatePhase::stepVersions()
{
    // Emptied first, so that a version left from an earlier check cannot be compared if this
    // request brings none.
    l.astrVersions[thisProgramRow][serverColumn].clear();
    if (auto sent = l.link.requestVersions(l.astrVersions[thisProgramRow][installedColumn]); !sent)
        return Failure { errNotConnected, sent.error().message };
    return commonEnd();
}

UpdatePhase::StepResult UpdatePhase::stepIndex()
{
    l.link.showItem(str(43));
    if (auto failure
        = request({ QStringLiteral("QDINF"), QStringLiteral("QDINFQDNET"), QString(), QString() }))
        return failure;
    // The companion program runs only when the file arrived, thanks to the order of the two tests;
    // -1 is its failure value. The tick is taken away only on success, so a failed index stays
    // ticked for another try.
    if (l.link.blnEchec() || d.ShellWait(startup::CompanionMode::IndexArchive, 0) == -1) {
        reportLine(str(44));
    } else {
        reportLine(str(45));
        l.options.setValue(DownloadOptions::indexArchive, 0);
    }
    return commonEnd();
}

// The catalogue-program ("DXN") and accounting-program ("VXM") updates.
UpdatePhase::StepResult UpdatePhase::stepProgram(int option)
{
    const bool catalogue = option == DownloadOptions::catalogueProgram;
    // A stop, or an empty file name below, leaves without a report line and without commonEnd, and
    // the option keeps its tick.
    if (l.link.blnCancel())
        return std::nullopt;
    if (!d.gcnPrg)
        return Failure { errObjectNotSet, QStringLiteral("The program directory is not open.") };
    const auto parameter = readQdappel(*d.gcnPrg,
        catalogue ? UpdateParameter::catalogueProgram : UpdateParameter::accountingProgram, d.giInstal);
    if (!parameter)
        return Failure { startup::errorNumber(parameter.error()), parameter.error().message };
    const QString &strFichier = *parameter;
    if (strFichier.isEmpty())
        return std::nullopt;

    const QString word
        = resources::CustomString(catalogue ? resources::hsReqCatProgram : resources::hsReqAccountingUpdate);
    l.link.showItem(catalogue ? catalogueProgramName() : str(48));
    if (auto failure = request({ word, word + strFichier, strFichier, QString() }))
        return failure;

    // Report texts come in pairs: 46 failed and 47 done for the catalogue program, 49 and 50 for
    // the accounting program.
    const int failed = catalogue ? 46 : 49;
    if (l.link.blnEchec()
        || d.ShellWait(catalogue ? startup::CompanionMode::CatalogueVersion
                                 : startup::CompanionMode::AccountingVersion,
               0)
            == -1) {
        reportLine(str(failed));
    } else {
        reportLine(str(catalogue ? 47 : 50));
        l.options.setBold(option, false);
        // Both captions are put back whichever program was updated, before SetupEnv receives the
        // options and the version table.
        l.options.setCaption(DownloadOptions::catalogueProgram, catalogueProgramName() + QLatin1Char(' '));
        l.options.setCaption(DownloadOptions::accountingProgram, str(48));
        if (SetupEnv(d.gcnPrg, d.gbUpdateMode, l.astrVersions, l.options, l.prompter, d.gvContact)
            == SetupEnvOutcome::UnloadWindow) {
            // Must come before the unload, so that the window closes with the flag already set.
            // The step still goes on to the option and commonEnd afterwards, so the unload has to
            // leave them usable.
            l.gbClosing = true;
            l.host.unloadMainWindow();
        }
    }
    // Unlike the index, a program loses its tick after a failure as well.
    l.options.setValue(option, 0);
    return commonEnd();
}

UpdatePhase::StepResult UpdatePhase::stepLists(int mask)
{
    bool catalogues = false;
    // Asked before any list is fetched, so that the question does not interrupt the transfers.
    // With no catalogue ticked there is no question and catalogues stay out.
    if (const qint32 count = l.trees.lngCatChecked(); count != 0) {
        catalogues = l.prompter.message(str(130) + QString::number(count) + QLatin1Char('\n') + str(131),
                         QString(), platform::Prompter::Buttons::YesNo, platform::Prompter::Icon::Information)
            == platform::Prompter::Answer::Yes;
    }
    if (!d.grsPrixList || !d.grsPrixCodes || !d.grsCataList || !d.grsCataFichiers)
        return Failure { errObjectNotSet, QStringLiteral("The price lists or catalogues are not open.") };

    // The loop index, the rows of gaListes and the rows of grsPrixList run in parallel: index 2
    // stands for the third record. The recordset must therefore start at its first row and move
    // once per pass, for skipped lists too.
    d.grsPrixList->moveFirst();
    const qint32 lists = l.trees.glListCount();
    for (int i = 0; i < lists && !l.link.blnCancel(); ++i) {
        bool taken = false;
        if (auto failure = listTaken(i, mask, taken))
            return failure;
        if (taken) {
            if (auto failure = fetchList())
                return failure;
        }
        d.grsPrixList->moveNext();
        // One failed list stops neither the next lists nor the catalogues, which test the same
        // flag.
        l.link.setBlnEchec(false);
    }

    if (catalogues) {
        if (auto failure = fetchCatalogues())
            return failure;
    }
    // The ticks are cleared after a stop by the user too; only a Failure returned above leaves
    // them as they were.
    for (int option :
        { DownloadOptions::listsToUpdate, DownloadOptions::selectedLists, DownloadOptions::listsContaining })
        l.options.setValue(option, 0);
    return commonEnd();
}

UpdatePhase::StepResult UpdatePhase::listTaken(int position, int mask, bool &taken)
{
    if (position >= int(l.gaListes.size()))
        return Failure { errSubscript, QStringLiteral("The selection table has no row %1.").arg(position) };
    std::array<QString, 2> &row = l.gaListes[size_t(position)];
    const bool activated = d.grsPrixList->value(QStringLiteral("UTILISER")).toBool();
    const QString search = l.options.searchText().trimmed();
    const QString desc = d.grsPrixList->value(QStringLiteral("DESC")).toString();
    // Any one bit is enough. Bit 1 takes rows marked "1" whether activated or not; bits 2 and 4
    // need UTILISER. With mask 6, an empty row[0], an activated list "Vis et boulons" and the
    // search text "Vis", bit 4 takes the list, while "vis" would not match. An empty search text
    // matches nothing, although contains would accept it.
    taken = ((mask & 1) && row[1] == QLatin1String("1")) || ((mask & 2) && !row[0].isEmpty() && activated)
        || ((mask & 4) && activated && !search.isEmpty() && desc.contains(search, Qt::CaseSensitive));
    // Must follow the test above, which reads the same cell. The selection is dropped even for a
    // list that is not taken, and before the fetch, so a failed transfer does not bring it back.
    if ((mask & 2) && d.giClearSel)
        row[0].clear();
    return std::nullopt;
}

// One list, the current row of grsPrixList: its file, the group-code test, the companion program in
// mode 5 with the list's number among the list codes, and its report line.
UpdatePhase::StepResult UpdatePhase::fetchList()
{
    dbase::Recordset &list = *d.grsPrixList;
    if (list.eof() || list.bof())
        return Failure { errNoCurrentRecord, QStringLiteral("The price list is no longer in PRIXLIST.") };
    // The trimmed name serves both the request and the lookup among the list codes.
    const QString strFichier = list.value(QStringLiteral("FICHIER")).toString().trimmed();
    const QString desc = list.value(QStringLiteral("DESC")).toString();
    l.link.showItem(desc);
    if (auto failure
        = request({ QStringLiteral("LISTE"), QStringLiteral("LISTE") + strFichier, strFichier, QString() }))
        return failure;

    const auto criteria
        = dbase::Criteria::parse(QStringLiteral("[FICHIER] = ?"), { dbase::Value(strFichier) });
    if (!criteria)
        return Failure { startup::errorNumber(criteria.error()), criteria.error().message };
    if (!d.grsPrixCodes->find(*criteria, dbase::Recordset::FindStart::First))
        return Failure { errNoCurrentRecord,
            QStringLiteral("The price list %1 is not among the list codes.").arg(strFichier) };
    // The companion program gets the list as its position in grsPrixCodes, so this must be read
    // right after the find, while the record is current.
    const int number = d.grsPrixCodes->absolutePosition();

    if (!groupCodeAcceptable(
            d.grsPrixCodes->value(QStringLiteral("CODEGRO")), list.value(QStringLiteral("PASOBLIGER"))))
        return Failure { errInvalidUseOfNull,
            QStringLiteral("The price list %1 has no group code, and its group code is not optional.")
                .arg(strFichier) };

    const QString line = QStringLiteral("> ") + desc + QLatin1Char(' ');
    // A file that did not arrive and a companion program that failed give the same report line,
    // text 51.
    if (l.link.blnEchec() || d.ShellWait(startup::CompanionMode::InstallPriceList, qint16(number)) == -1)
        reportLine(line + str(51));
    else
        reportLine(line + str(52));
    return std::nullopt;
}

// The ticked activated catalogues, in the order of grsCataList: part 1, then part 2 when part 1
// came whole and no stop was asked, then the companion program in mode 9 with the catalogue's
// number among the catalogue codes. A failed catalogue ends the loop; a stop ends it without a line.
UpdatePhase::StepResult UpdatePhase::fetchCatalogues()
{
    dbase::Recordset &catalogues = *d.grsCataList;
    catalogues.moveFirst();
    while (!catalogues.eof() && !l.link.blnCancel()) {
        if (catalogues.value(QStringLiteral("UTILISER")).toBool()) {
            const QString code = catalogues.value(QStringLiteral("FICHIER")).toString();
            // Three outcomes: no value means that the tree has no such catalogue and the step
            // fails; false skips it; true fetches it.
            const std::optional<bool> ticked = l.trees.catalogueTicked(code);
            if (!ticked)
                return Failure { errElementNotFound,
                    QStringLiteral("The catalogue %1 has no node in the tree.").arg(code) };
            if (*ticked) {
                const QString desc = catalogues.value(QStringLiteral("DESC")).toString();
                // Cleared for each catalogue, because the flag decides about part 2, the report
                // line and the end of the loop.
                l.link.setBlnEchec(false);
                l.link.showItem(desc);
                if (auto failure
                    = request({ QStringLiteral("CAT"), QStringLiteral("CAT  ") + code, QString(), code }))
                    return failure;
                if (!l.link.blnEchec() && !l.link.blnCancel()) {
                    if (auto failure = request(
                            { QStringLiteral("CATA"), QStringLiteral("CATA ") + code, QString(), code }))
                        return failure;
                }
                // Leaves the whole loop, so a stopped catalogue is neither installed nor reported,
                // even if part 1 arrived.
                if (l.link.blnCancel())
                    break;

                const auto criteria
                    = dbase::Criteria::parse(QStringLiteral("[FICHIER] = ?"), { dbase::Value(code) });
                if (!criteria)
                    return Failure { startup::errorNumber(criteria.error()), criteria.error().message };
                if (!d.grsCataFichiers->find(*criteria, dbase::Recordset::FindStart::First))
                    return Failure { errNoCurrentRecord,
                        QStringLiteral("The catalogue %1 is not among the catalogue codes.").arg(code) };
                const int number = d.grsCataFichiers->absolutePosition();

                // A failed transfer is reported under the catalogue's code, a failed installation
                // under its description.
                if (l.link.blnEchec())
                    reportLine(QStringLiteral("> Catalogue ") + code + QLatin1Char(' ') + str(51));
                else if (d.ShellWait(startup::CompanionMode::InstallCatalogue, qint16(number)) == -1)
                    reportLine(QStringLiteral("> ") + desc + QLatin1Char(' ') + str(51));
                else
                    reportLine(QStringLiteral("> ") + desc + QLatin1Char(' ') + str(52));
            }
        }
        // Only a failed transfer ends the loop here; a result of -1 from the companion program
        // does not by itself keep the next catalogue from being tried.
        if (l.link.blnEchec())
            break;
        catalogues.moveNext();
    }
    return std::nullopt;
}

UpdatePhaseData updatePhaseData(startup::AppState &state, const QString &programFolder)
{
    UpdatePhaseData data;
    // These are plain pointers: the state keeps ownership and must outlive the phase, without
    // replacing the recordsets meanwhile. One that is not open arrives as null, which the steps
    // report as a Failure.
    data.grsPrixList = state.grsPrixList.get();
    data.grsPrixCodes = state.grsPrixCodes.get();
    data.grsCataList = state.grsCataList.get();
    data.grsCataFichiers = state.grsCataFichiers.get();
    data.gcnPrg = state.gcnPrg.get();
    data.gbUpdateMode = state.gbUpdateMode;
    data.giInstal = state.giInstal;
    data.giClearSel = state.giClearSel != 0;
    data.giLang = startup::languageNumber(state.language());
    data.gvContact = state.gvContact;
    // Holds the state by reference, so each call sees its current content, while the flags and
    // numbers above are taken as they stand now. The starter and the clock are left empty for the
    // constructor to fill.
    data.ShellWait = [&state](startup::CompanionMode mode, qint16 intParam) {
        return startup::ShellWait(state, mode, intParam);
    };
    data.updateProgramPath = QDir(programFolder).filePath(QStringLiteral("UPDATE.EXE"));
    return data;
}

} // namespace transfer

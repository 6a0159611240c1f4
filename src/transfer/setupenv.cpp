/*
 * Reads the two installed versions from QDVERS into the version table and shows them in the option
 * captions. Failures of the connection, the query or a row all pass through one local function,
 * which shows the message and yields UnloadWindow. The captions are changed only after both rows
 * have been read.
 */
#include "transfer/setupenv.h"

#include "dbase/connection.h"
#include "platform/errornumbers.h"
#include "platform/prompter.h"
#include "startup/modmain.h"
#include "transfer/downloadoptions.h"

namespace transfer {

namespace {

// Carries a number and text from the place of failure to the message box.
struct Failure
{
    int number = 0;
    QString description;
};

// QDVERSION of the current row, or the failure of a row that is not there or has no such field.
std::optional<Failure> readVersion(const dbase::Recordset &rows, QString &version)
{
    // An empty recordset is at both ends at once; a step past the last row sets only eof.
    if (rows.eof() || rows.bof())
        return Failure { platform::errNoCurrentRecord,
            QStringLiteral("QDVERS has no such row (no current record).") };
    if (rows.fieldIndex(QStringLiteral("QDVERSION")) < 0)
        return Failure { platform::errItemNotFound, QStringLiteral("QDVERS has no field QDVERSION.") };
    // Assigned only on success, so a failed read leaves the caller's table entry as it was.
    version = rows.value(QStringLiteral("QDVERSION")).toString();
    return std::nullopt;
}

} // namespace

SetupEnvOutcome SetupEnv(dbase::Connection *gcnPrg, bool gbUpdateMode, VersionTable &astrVersions,
    DownloadOptions &options, platform::Prompter &prompter, const QString &gvContact)
{
    if (gbUpdateMode)
        return SetupEnvOutcome::Done;

    // Shows the box and returns the outcome, so each failing step can leave with a single return.
    const auto fail = [&](const Failure &failure) {
        prompter.message(QStringLiteral("ErrSetupEnv: ") + QString::number(failure.number) + QLatin1Char(' ')
                + failure.description + QLatin1Char('\n') + gvContact,
            QString(), platform::Prompter::Buttons::Ok);
        return SetupEnvOutcome::UnloadWindow;
    };

    if (!gcnPrg)
        return fail({ 91, QStringLiteral("The program directory is not open.") });
    auto opened = gcnPrg->openRecordset(
        QStringLiteral("SELECT * FROM QDVERS"), dbase::CursorType::Keyset, dbase::LockType::Optimistic);
    if (!opened)
        return fail({ startup::errorNumber(opened.error()), opened.error().message });
    dbase::Recordset &rows = **opened;

    rows.moveFirst();
    if (auto failure = readVersion(rows, astrVersions[catalogueProgramRow][installedColumn]))
        return fail(*failure);
    // The rows are told apart by position alone. With a single row in the table, this second read
    // fails after the first version has already been stored.
    rows.moveNext();
    if (auto failure = readVersion(rows, astrVersions[accountingProgramRow][installedColumn]))
        return fail(*failure);
    rows.close();

    // The version is added to the present caption: "Catalogue" with "5.2" becomes "Catalogue 5.2".
    // A second successful call would add it again, so the captions must be fresh.
    options.setCaption(DownloadOptions::catalogueProgram,
        options.caption(DownloadOptions::catalogueProgram) + QLatin1Char(' ')
            + astrVersions[catalogueProgramRow][installedColumn]);
    options.setCaption(DownloadOptions::accountingProgram,
        options.caption(DownloadOptions::accountingProgram) + QLatin1Char(' ')
            + astrVersions[accountingProgramRow][installedColumn]);
    return SetupEnvOutcome::Done;
}

} // namespace transfer

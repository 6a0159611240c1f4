#include "startup/moddata.h"

#include "dbase/connection.h"
#include "dbase/recordset.h"
#include "platform/drivemap.h"
#include "platform/prompter.h"
#include "startup/appstate.h"
#include "startup/logging.h"
#include "startup/modmain.h"

namespace startup {

namespace {

platform::Result<std::unique_ptr<dbase::Connection>> openConnection(
    const AppState &state, const QString &directory)
{
    const QString native = state.driveMap->resolve(directory);
    if (native.isEmpty())
        return platform::makeError(platform::Error::Code::NotFound,
            QStringLiteral("The path %1 is on no drive of this machine.").arg(directory));
    return dbase::Connection::open(native);
}

} // namespace

bool OpenData(AppState &state)
{
    Q_ASSERT(state.driveMap && state.prompter);
    const auto fail = [&state](const platform::Error &error) {
        qCWarning(lcStartup) << "data not opened:" << error.message;
        if (error.code == platform::Error::Code::Locked)
            state.prompter->message(state.str(79));
        else
            state.prompter->message(QStringLiteral("errOpenData: ") + error.message);
        return false;
    };

    auto listes = openConnection(state, state.gvRepTravail);
    if (!listes)
        return fail(listes.error());
    state.gcnListes = std::move(*listes);
    auto prg = openConnection(state, state.gvRepPrg);
    if (!prg)
        return fail(prg.error());
    state.gcnPrg = std::move(*prg);

    struct Opening
    {
        std::unique_ptr<dbase::Recordset> AppState::*recordset;
        std::unique_ptr<dbase::Connection> AppState::*connection;
        const char *query;
    };
    static const Opening openings[] = {
        { &AppState::grsPrixList, &AppState::gcnListes, "SELECT * FROM PRIXLIST ORDER BY [DESC]" },
        { &AppState::grsPrixCodes, &AppState::gcnListes, "SELECT FICHIER, CODEGRO FROM PRIXLIST" },
        { &AppState::grsCataList, &AppState::gcnListes, "SELECT * FROM CATALIST ORDER BY [DESC]" },
        { &AppState::grsCataFichiers, &AppState::gcnListes, "SELECT FICHIER FROM CATALIST" },
        { &AppState::grsDepart, &AppState::gcnPrg, "SELECT TOP 13 * FROM DEPART" },
    };
    for (const Opening &opening : openings) {
        auto recordset = (state.*opening.connection)
                             ->openRecordset(QString::fromLatin1(opening.query), dbase::CursorType::Keyset,
                                 dbase::LockType::Optimistic);
        if (!recordset)
            return fail(recordset.error());
        state.*opening.recordset = std::move(*recordset);
    }
    return true;
}

QString MPDetectInstal(AppState &state)
{
    if (state.gbUpdateMode)
        return QStringLiteral("1");
    Q_ASSERT(state.prompter);
    const auto report = [&state](int number, const QString &description) {
        state.prompter->message(QStringLiteral("errMPDetectInstal: ") + QString::number(number)
            + QLatin1Char(' ') + description + QLatin1Char(' ') + state.gvContact);
    };

    if (!state.gcnListes) {
        report(91, QStringLiteral("The working directory is not open."));
        return QStringLiteral("1");
    }
    auto table = state.gcnListes->openRecordset(QStringLiteral("PARAPROG.DBF"), dbase::CursorType::Keyset);
    if (!table) {
        report(errorNumber(table.error()), table.error().message);
        return QStringLiteral("1");
    }
    dbase::Recordset &rows = **table;
    rows.moveFirst();
    rows.moveNext();
    QString code = QStringLiteral("1");
    if (rows.eof() || rows.bof()) {
        report(3021, QStringLiteral("PARAPROG.DBF has no second row."));
    } else if (rows.value(QStringLiteral("PROGRAM"))
                   .toString()
                   .toUpper()
                   .contains(QLatin1String("TORNBELLE"))) {
        code = QStringLiteral("2");
    }
    rows.close();
    return code;
}

void CloseData(AppState &state)
{
    for (auto member : { &AppState::grsDepart, &AppState::grsPrixCodes, &AppState::grsPrixList,
             &AppState::grsCataFichiers, &AppState::grsCataList }) {
        if (state.*member)
            (state.*member)->close();
    }
    state.grsPrixList.reset();
    state.grsCataList.reset();
    state.grsDepart.reset();
    state.grsPrixCodes.reset();
    state.grsCataFichiers.reset();
    // The connections keep no file open between statements: releasing them closes them.
    state.gcnPrg.reset();
    state.gcnListes.reset();
}

} // namespace startup

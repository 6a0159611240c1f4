/*
 * Opens and closes the shared tables through AppState and reads the edition code from one of them.
 * Failures are shown in a prompter box, so callers get only a bool or a code. MPDetectInstal reads
 * through gcnListes, so OpenData has to come first unless gbUpdateMode is set.
 */
#include "startup/moddata.h"

#include "dbase/connection.h"
#include "dbase/recordset.h"
#include "platform/prompter.h"
#include "startup/appstate.h"
#include "startup/logging.h"
#include "startup/modmain.h"

namespace startup {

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

    if (auto opened = state.open(*state.driveMap, state); !opened)
        return fail(opened.error());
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
    // Only the second row counts. With no row or just one, these two moves leave no current
    // record, which the eof/bof test below catches before any value is read.
    rows.moveFirst();
    rows.moveNext();
    // Stays "1" when the row is missing or PROGRAM lacks the name; a PROGRAM of "Tornbelle 3"
    // matches once upper-cased and gives "2".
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
    state.close();
}

} // namespace startup

/*
 * Opens and releases the program's shared data, and gives its windows their texts and title.
 * Opening goes from the two connections to the recordsets made from them, and closing goes the
 * other way, so that no recordset outlives its connection. An opening that fails part way leaves a
 * partly filled state, which close() can still take apart.
 */
#include "startup/appstate.h"

#include "platform/drivemap.h"
#include "platform/prompter.h"
#include "resources/strings.h"

namespace startup {

namespace {

// A directory that the drive map cannot place gives NotFound here, before any connection is tried.
platform::Result<std::unique_ptr<dbase::Connection>> openConnection(
    const platform::DriveMap &driveMap, const QString &directory)
{
    const QString native = driveMap.resolve(directory);
    if (native.isEmpty())
        return platform::makeError(platform::Error::Code::NotFound,
            QStringLiteral("The path %1 is on no drive of this machine.").arg(directory));
    return dbase::Connection::open(native);
}

} // namespace

platform::Result<void> StoreData::open(const platform::DriveMap &driveMap, const StorePaths &paths)
{
    auto listes = openConnection(driveMap, paths.gvRepTravail);
    if (!listes)
        return listes.error();
    gcnListes = std::move(*listes);
    auto prg = openConnection(driveMap, paths.gvRepPrg);
    if (!prg)
        return prg.error();
    gcnPrg = std::move(*prg);

    // Pointers to members tie each recordset to its connection without naming an object, so one
    // static table serves every StoreData. A new shared recordset needs a row here and its place
    // in close().
    struct Opening
    {
        std::unique_ptr<dbase::Recordset> StoreData::*recordset;
        std::unique_ptr<dbase::Connection> StoreData::*connection;
        const char *query;
    };
    static const Opening openings[] = {
        { &StoreData::grsPrixList, &StoreData::gcnListes, "SELECT * FROM PRIXLIST ORDER BY [DESC]" },
        { &StoreData::grsPrixCodes, &StoreData::gcnListes, "SELECT FICHIER, CODEGRO FROM PRIXLIST" },
        { &StoreData::grsCataList, &StoreData::gcnListes, "SELECT * FROM CATALIST ORDER BY [DESC]" },
        { &StoreData::grsCataFichiers, &StoreData::gcnListes, "SELECT FICHIER FROM CATALIST" },
        { &StoreData::grsDepart, &StoreData::gcnPrg, "SELECT TOP 13 * FROM DEPART" },
    };
    for (const Opening &opening : openings) {
        auto recordset = (this->*opening.connection)
                             ->openRecordset(QString::fromLatin1(opening.query), dbase::CursorType::Keyset,
                                 dbase::LockType::Optimistic);
        if (!recordset)
            return recordset.error();
        // Stored at once, so the recordsets opened before a later failure stay in their members.
        this->*opening.recordset = std::move(*recordset);
    }
    return {};
}

void StoreData::close()
{
    for (auto member : { &StoreData::grsDepart, &StoreData::grsPrixCodes, &StoreData::grsPrixList,
             &StoreData::grsCataFichiers, &StoreData::grsCataList }) {
        // A null member was never opened or is already released, which makes close() usable after
        // a failed open() and when called twice.
        if (this->*member)
            (this->*member)->close();
    }
    grsPrixList.reset();
    grsCataList.reset();
    grsDepart.reset();
    grsPrixCodes.reset();
    grsCataFichiers.reset();
    // The connections keep no file open between statements: releasing them closes them.
    gcnPrg.reset();
    gcnListes.reset();
}

QString AppState::str(int n) const
{
    // The stored number passes through Language and back, so the table is asked for a number that
    // languageNumber() gives, not for the raw setting.
    return resources::loadString(languageNumber(language()), n);
}

void AppState::setAppTitle(const QString &title)
{
    appTitle = title;
    // The prompter may not be set yet; the title is then kept in appTitle alone.
    if (prompter)
        prompter->setApplicationTitle(title);
}

} // namespace startup

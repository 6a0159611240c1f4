/*
 * Checks how the shared connections and recordsets are opened and released, what the user is told
 * when opening fails, and how the edition is read from the parameter table. A Store supplies real
 * table files, which a case may delete, lock or overwrite before the code under test runs, and a
 * Harness supplies the application state and a scripted prompter that records each message.
 * OpenData needs the directories in the state first, and the edition cases call it before
 * MPDetectInstal, except in update mode.
 */
#include "startup/moddata.h"

#include "dbase/recordset.h"
#include "printers.h"
#include "resources/strings.h"
#include "storefixture.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using namespace startup;
using storefixture::Harness;
using storefixture::Store;
using Answer = platform::Prompter::Answer;

// The directories are written as drive C paths with a closing backslash. gvContact is the text
// expected at the end of the message box from MPDetectInstal.
void useStoreDirectories(AppState &state)
{
    state.gvRepPrg = QStringLiteral("C:\\PRG\\");
    state.gvRepTravail = QStringLiteral("C:\\QDQD\\");
    state.giLang = 1000;
    state.gvContact = QStringLiteral("Call us.");
}

TEST(OpenData, OpensBothConnectionsAndTheFiveRecordsets)
{
    Store store;
    Harness run(store);
    useStoreDirectories(run.state);
    ASSERT_TRUE(OpenData(run.state));
    EXPECT_TRUE(run.prompter.asked().empty());
    AppState &s = run.state;
    // Fatal on purpose of the lines below, which dereference these pointers.
    ASSERT_TRUE(s.gcnListes && s.gcnPrg && s.grsPrixList && s.grsPrixCodes && s.grsCataList
        && s.grsCataFichiers && s.grsDepart);
    EXPECT_EQ(s.grsPrixList->value(QStringLiteral("DESC")).toString(), QStringLiteral("Alpha")); // by DESC
    EXPECT_EQ(
        s.grsPrixCodes->value(QStringLiteral("FICHIER")).toString(), QStringLiteral("001")); // table order
    EXPECT_EQ(
        s.grsPrixCodes->fieldNames(), QStringList({ QStringLiteral("FICHIER"), QStringLiteral("CODEGRO") }));
    EXPECT_EQ(s.grsCataFichiers->fieldNames(), QStringList { QStringLiteral("FICHIER") });
    EXPECT_EQ(s.grsDepart->recordCount(), 13); // of 20 departments, the first 13
    EXPECT_EQ(s.grsPrixList->cursorType(), dbase::CursorType::Keyset);
    EXPECT_EQ(s.grsPrixList->lockType(), dbase::LockType::Optimistic);

    // Closing resets all seven pointers, both connections included, so a later test for null tells
    // that the data is closed.
    CloseData(s);
    EXPECT_FALSE(s.gcnListes || s.gcnPrg || s.grsPrixList || s.grsPrixCodes || s.grsCataList
        || s.grsCataFichiers || s.grsDepart);
}

TEST(OpenData, FirstFailureStopsTheOpeningWithItsMessage)
{
    enum Break { Remove, Lock, Corrupt, NoFolder };
    struct Case
    {
        const char *table;
        Break how;
        bool stringFor79;
        int recordsetsOpen; // how many of the five, in their order, are open afterwards
        const char *why;
    };
    // The count follows from the table's place in the opening order: PRIXLIST is first, so its
    // failure leaves 0 open; CATALIST is third and leaves 2; DEPART is fifth and leaves 4.
    const Case cases[] = {
        { "PRIXLIST.DBF", Lock, true, 0, "the price lists locked by another workstation" },
        { "DEPART.DBF", Lock, true, 4, "the last table locked: the four before stay open" },
        { "CATALIST.DBF", Remove, false, 2, "a missing table" },
        { "PRIXLIST.DBF", Corrupt, false, 0, "a damaged table" },
        { nullptr, NoFolder, false, 0, "no working directory" },
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.why);
        Store store;
        // Declared outside the switch so that the lock is held through OpenData and CloseData.
        // Coming after store, it is destroyed first, before the files go away.
        std::unique_ptr<storefixture::LockHolder> lock;
        const QString file = test.table ? store.table(QString::fromLatin1(test.table)) : QString();
        switch (test.how) {
        case Remove:
            QFile::remove(file);
            break;
        case Lock:
            lock = std::make_unique<storefixture::LockHolder>(file);
            ASSERT_TRUE(lock->locked());
            break;
        case Corrupt:
            // The file is present and readable but its content is no usable table, which sets this
            // case apart from a missing or locked one.
            storefixture::writeFile(file, QByteArray(40, '\x03'));
            break;
        case NoFolder:
            break;
        }
        Harness run(store);
        useStoreDirectories(run.state);
        if (test.how == NoFolder)
            run.state.gvRepTravail = QStringLiteral("C:\\NONE\\");
        // Exactly one message is scripted, since the opening must stop at the first failure and
        // not report each later table as well.
        run.prompter.expectMessage(Answer::Ok);

        EXPECT_FALSE(OpenData(run.state));
        ASSERT_EQ(run.prompter.asked().size(), 1u);
        const QString text = run.prompter.texts().front();
        // A locked table gives the plain text of string 79 and nothing else. The other failures
        // carry the routine's name and a description.
        if (test.stringFor79) {
            EXPECT_EQ(text, resources::loadString(1000, 79));
        } else {
            EXPECT_TRUE(text.startsWith(QStringLiteral("errOpenData: "))) << text.toStdString();
            // The prefix with its colon and blank is 13 characters long, so a longer text has
            // something after it.
            EXPECT_GT(text.size(), 13); // the error's description follows
        }
        const AppState &s = run.state;
        const bool open[] = { bool(s.grsPrixList), bool(s.grsPrixCodes), bool(s.grsCataList),
            bool(s.grsCataFichiers), bool(s.grsDepart) };
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(open[i], i < test.recordsetsOpen) << "recordset " << i;
        CloseData(run.state); // what was opened is released, nothing else is touched
        EXPECT_FALSE(run.state.gcnListes || run.state.grsPrixList);
    }
}

// The answer is "2" only when the second row's PROGRAM contains TORNBELLE, in any case and with
// other words around it. Everything else gives "1", including the failures, which also show a
// message.
TEST(MPDetectInstal, EditionFromTheSecondRowOfTheParameters)
{
    struct Case
    {
        QStringList rows; // PROGRAM of each row; empty list: no PARAPROG.DBF
        bool corrupt;
        const char *code;
        const char *errorNumber; // the box's number, nullptr for no box
        const char *why;
    };
    const Case cases[] = {
        { { QStringLiteral("QUELVARIS"), QStringLiteral("Système tornBelle 2004") }, false, "2", nullptr,
            "the English edition's name in mixed case" },
        { { QStringLiteral("TORNBELLE"), QStringLiteral("QUELVARIS") }, false, "1", nullptr,
            "in the first row only" },
        { { QStringLiteral("TORNBELLE"), QString() }, false, "1", nullptr, "an empty PROGRAM" },
        { { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("TORNBELLE") }, false, "1", nullptr,
            "only the second row counts" },
        { { QStringLiteral("TORNBELLE") }, false, "1", "3021", "no second row: the French edition" },
        { {}, false, "1", "53", "no PARAPROG.DBF: the French edition" },
        { { QStringLiteral("x") }, true, "1", "", "a damaged PARAPROG.DBF: the French edition" },
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.why);
        Store store(test.rows);
        const QString file = store.table(QStringLiteral("PARAPROG.DBF"));
        if (test.rows.isEmpty())
            QFile::remove(file);
        if (test.corrupt)
            storefixture::writeFile(file, "\x03\x7c\x01\x01garbage");
        Harness run(store);
        useStoreDirectories(run.state);
        // Opening succeeds even when PARAPROG.DBF is missing or damaged, because it is not one of
        // the tables opened here. The message is scripted only afterwards, so it can come only
        // from MPDetectInstal.
        ASSERT_TRUE(OpenData(run.state));
        if (test.errorNumber)
            run.prompter.expectMessage(Answer::Ok);

        EXPECT_EQ(MPDetectInstal(run.state), QString::fromLatin1(test.code));
        if (test.errorNumber) {
            ASSERT_EQ(run.prompter.asked().size(), 1u);
            const QString text = run.prompter.texts().front();
            EXPECT_TRUE(text.startsWith(
                QStringLiteral("errMPDetectInstal: ") + QString::fromLatin1(test.errorNumber)))
                << text.toStdString();
            // The message closes with gvContact, after a blank.
            EXPECT_TRUE(text.endsWith(QStringLiteral(" Call us.")));
        } else {
            EXPECT_TRUE(run.prompter.asked().empty());
        }
    }
}

TEST(MPDetectInstal, UpdateModeOpensNothing)
{
    Store store;
    Harness run(store);
    // Neither directories nor connections are set up: in update mode the answer is "1" without
    // them, no message appears, and gcnListes stays null.
    run.state.gbUpdateMode = true;
    EXPECT_EQ(MPDetectInstal(run.state), QStringLiteral("1"));
    EXPECT_TRUE(run.prompter.asked().empty());
    EXPECT_EQ(run.state.gcnListes, nullptr);
}

} // namespace

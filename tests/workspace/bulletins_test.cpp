/*
 * Tests how a BulletinBook loads and steps through a dBASE table of bulletins. BulletinDrive keeps
 * a temporary folder mapped as drive C: write puts the table there, and load points the book at it
 * through a DOS path. Each test writes rows, loads a book with a scripted prompter, then checks
 * the lists, the chosen entries or the text. The prompter records what was asked, so silence on
 * success and the message on failure can be checked too.
 */
#include "workspace/bulletins.h"

#include "files.h"
#include "platform/drivemap.h"
#include "printers.h"
#include "scriptedprompter.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Answer = platform::Prompter::Answer;

struct Bulletin
{
    const char *advertiser; // nullptr: empty
    const char *subject;
    const char *text;
};

// Drive C with a QDINFO folder holding QDINDEX with these rows, in this table order.
class BulletinDrive
{
public:
    BulletinDrive() { m_drives.setDrive(QLatin1Char('C'), m_dir.path()); }
    // May be called again on the same drive: mkpath succeeds when the folder exists, and the
    // failed-load test relies on the second call replacing the table.
    void write(const std::vector<Bulletin> &bulletins)
    {
        const std::vector<dbase::FieldInfo> fields = {
            { QStringLiteral("NUMERO"), 'N', 5, 0 },
            { QStringLiteral("ANNONCEUR"), 'C', 30, 0 },
            { QStringLiteral("CODE"), 'C', 3, 0 },
            { QStringLiteral("DATE"), 'D', 8, 0 },
            { QStringLiteral("SUJET"), 'C', 40, 0 },
            { QStringLiteral("CATEGORIE"), 'C', 15, 0 },
            { QStringLiteral("LANGUE"), 'C', 1, 0 },
            { QStringLiteral("PAGES"), 'N', 3, 0 },
            { QStringLiteral("AUTEUR"), 'C', 25, 0 },
            { QStringLiteral("EXPIRE"), 'D', 8, 0 },
            { QStringLiteral("TEXTE"), 'M', 10, 0 },
        };
        std::vector<std::vector<dbase::Value>> rows;
        int number = 0;
        for (const Bulletin &b : bulletins) {
            // Cells are filled by position in the list above (0 NUMERO, 1 ANNONCEUR, 4 SUJET, 10
            // TEXTE), so moving a field there means changing the index here.
            std::vector<dbase::Value> row(fields.size());
            row[0] = dbase::Value(++number);
            if (b.advertiser)
                row[1] = dbase::Value(QString::fromUtf8(b.advertiser));
            if (b.subject)
                row[4] = dbase::Value(QString::fromUtf8(b.subject));
            if (b.text)
                row[10] = dbase::Value(QString::fromUtf8(b.text));
            rows.push_back(row);
        }
        QDir(m_dir.path()).mkpath(QStringLiteral("QDINFO"));
        testsupport::writeTable(
            QDir(m_dir.path()).filePath(QStringLiteral("QDINFO/QDINDEX.DBF")), fields, rows);
    }
    void load(workspace::BulletinBook &book, testsupport::ScriptedPrompter &prompter, bool updateMode = false)
    {
        book.SetupBulletin(updateMode, m_drives, QStringLiteral("C:\\QDINFO\\"), prompter);
    }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    platform::DriveMap m_drives;
};

// The rows go in as B, A/Rappel, A/Nouveautés. Sorted by advertiser and subject they become 0
// A/Nouveautés, 1 A/Rappel, 2 B/Promotion, and lngSujet refers to this order, not to NUMERO.
TEST(Bulletins, PicksByAdvertiserThenSubject)
{
    BulletinDrive drive;
    drive.write({ { "B", "Promotion", "Texte B" }, { "A", "Rappel", "Texte A2" },
        { "A", "Nouveautés", "Texte A1" } });
    workspace::BulletinBook book;
    testsupport::ScriptedPrompter prompter;
    drive.load(book, prompter);

    EXPECT_EQ(book.advertisers(), (QStringList { "A", "B" }));
    EXPECT_EQ(book.chosenAdvertiser(), 0);
    EXPECT_EQ(book.subjects(), (QStringList { "Nouveautés", "Rappel" })); // ordered by ANNONCEUR+SUJET
    EXPECT_EQ(book.chosenSubject(), 0);
    EXPECT_EQ(book.text(), QStringLiteral("Texte A1"));

    book.cmbAnnonceur_Click(1);
    // This is the sorted position of the advertiser's first row: 2 for B, and 0 again once A is
    // chosen below.
    EXPECT_EQ(book.lngSujet, 2);
    EXPECT_EQ(book.subjects(), QStringList { "Promotion" });
    EXPECT_EQ(book.text(), QStringLiteral("Texte A1")); // until a subject is chosen
    book.cmbSujet_Click(0);
    EXPECT_EQ(book.text(), QStringLiteral("Texte B"));
    book.cmbAnnonceur_Click(0);
    EXPECT_EQ(book.lngSujet, 0);
    // Subject 1 counts from A's first row, so 0 + 1 gives sorted row 1, the text of Rappel.
    book.cmbSujet_Click(1);
    EXPECT_EQ(book.text(), QStringLiteral("Texte A2"));
    EXPECT_TRUE(prompter.asked().empty());
}

TEST(Bulletins, ReadsTheTableAsItStands)
{
    struct Case
    {
        const char *why;
        std::vector<Bulletin> rows;
        QStringList advertisers;
        QStringList subjects;
        QString text;
    };
    // In the first case a sort by character code would put ACME ahead of Acme, since C comes
    // before c. The expected order fits a comparison without case, in which the subjects a and b
    // decide. The subjects listed are those of the first advertiser alone.
    const Case cases[] = {
        { "advertisers differing only in case are two items", { { "ACME", "b", "2" }, { "Acme", "a", "1" } },
            { "Acme", "ACME" }, { "a" }, QStringLiteral("1") },
        { "a memo of CR LF lines with accents comes back as written",
            { { "Pièces Rivebrune", "Été", "Première ligne\r\nDeuxième ligne, à l'œil" } },
            { "Pièces Rivebrune" }, { "Été" }, QStringLiteral("Première ligne\r\nDeuxième ligne, à l'œil") },
        { "rows without advertiser at the start add nothing; empty subject and text",
            { { nullptr, "x", "x" }, { "Z", nullptr, nullptr } }, { "Z" }, { "" }, QString() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        BulletinDrive drive;
        drive.write(c.rows);
        workspace::BulletinBook book;
        testsupport::ScriptedPrompter prompter;
        drive.load(book, prompter);
        EXPECT_EQ(book.advertisers(), c.advertisers);
        EXPECT_EQ(book.subjects(), c.subjects);
        EXPECT_EQ(book.text(), c.text);
    }
}

// The book is loaded from a good table, then again after the table was replaced or its folder
// removed. The first two cases keep A from the first load, while rows without an advertiser leave
// the list cleared.
TEST(Bulletins, FailedReadKeepsTheListsOfTheLastLoad)
{
    struct Case
    {
        const char *why;
        std::optional<std::vector<Bulletin>> rewrite; // nullopt: the folder is removed
        QStringList advertisers; // after the failed load
        QString message;
    };
    const Case cases[] = {
        { "an empty table", std::vector<Bulletin> {}, { "A" }, QStringLiteral("errSetupBulletin: 53 ") },
        { "no bulletin folder", std::nullopt, { "A" }, QStringLiteral("errSetupBulletin: 53 ") },
        { "no row names an advertiser: the lists end empty", std::vector<Bulletin> { { nullptr, "s", "t" } },
            {}, QStringLiteral("errSetupBulletin: 380 Invalid property value") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        BulletinDrive drive;
        drive.write({ { "A", "S", "Texte" } });
        workspace::BulletinBook book;
        testsupport::ScriptedPrompter prompter;
        drive.load(book, prompter);
        if (c.rewrite)
            drive.write(*c.rewrite);
        else
            ASSERT_TRUE(QDir(QDir(drive.path()).filePath(QStringLiteral("QDINFO"))).removeRecursively());
        prompter.expectMessage(Answer::Ok);
        drive.load(book, prompter);
        // The prompter is not cleared between the loads, so a count of one also shows that the
        // first load said nothing.
        ASSERT_EQ(prompter.asked().size(), 1u);
        EXPECT_TRUE(prompter.asked()[0].text.startsWith(c.message)) << prompter.asked()[0].text.toStdString();
        EXPECT_EQ(book.advertisers(), c.advertisers);
    }
}

// The table holds a row, so the empty lists come from the flag and not from missing data; lngSujet
// is then -1, which no sorted position can be.
TEST(Bulletins, UpdateModeReadsNothing)
{
    BulletinDrive drive;
    drive.write({ { "A", "S", "Texte" } });
    workspace::BulletinBook book;
    testsupport::ScriptedPrompter prompter;
    drive.load(book, prompter, true);
    EXPECT_TRUE(book.advertisers().isEmpty());
    EXPECT_TRUE(book.text().isEmpty());
    EXPECT_EQ(book.lngSujet, -1);
}

} // namespace

/*
 * Runs SetupEnv and readQdappel on real tables written to a temporary folder. SetupEnv takes the
 * first two rows of QDVERS as the installed versions, stores them in m_versions[0][1] and
 * m_versions[1][1], and then adds them to captions 4 and 5. If the reading fails it shows one
 * message and returns UnloadWindow; in update mode it reads nothing. A test writes its table and
 * queues any expected answer in the prompter before the call, then compares versions, captions and
 * messages. readQdappel is tested apart from this, as it needs only the connection.
 */
#include "transfer/setupenv.h"

#include "dbase/connection.h"
#include "transfer/downloadoptions.h"
#include "transfer/qdappel.h"

#include "files.h"
#include "scriptedprompter.h"

#include <QTemporaryDir>

#include "printers.h"

#include <gtest/gtest.h>

#include <optional>

using dbase::FieldInfo;
using dbase::Value;
using transfer::DownloadOptions;

namespace {

// Handed to SetupEnv, which must put it on the last line of its error message.
const QString contact = QStringLiteral("Call the help desk.");

class LocalVersions : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The folder is still empty here. Tables are written later and must be found at the time
        // they are read.
        auto connection = dbase::Connection::open(m_dir.path());
        ASSERT_TRUE(connection.ok());
        m_gcnPrg = std::move(*connection);
        m_options.setCaptions(1000);
    }

    // Writes the table anew with a single character field, 10 wide. The field name is a parameter
    // so that a test can produce a table that lacks QDVERSION.
    void writeVersions(const std::vector<std::vector<Value>> &rows, const char *field = "QDVERSION")
    {
        testsupport::writeTable(m_dir.filePath(QStringLiteral("QDVERS.DBF")),
            { FieldInfo { QString::fromLatin1(field), 'C', 10, 0 } }, rows);
    }

    transfer::SetupEnvOutcome run(bool updateMode = false)
    {
        return transfer::SetupEnv(m_gcnPrg.get(), updateMode, m_versions, m_options, m_prompter, contact);
    }

    // Declared before the connection and so destroyed after it: the folder is removed only when
    // the connection is gone.
    QTemporaryDir m_dir;
    std::unique_ptr<dbase::Connection> m_gcnPrg;
    transfer::VersionTable m_versions;
    DownloadOptions m_options;
    testsupport::ScriptedPrompter m_prompter;
};

TEST_F(LocalVersions, InstalledVersionsFollowTheCaptions)
{
    struct Case
    {
        const char *why;
        std::vector<std::vector<Value>> rows;
        const char *catalogue, *accounting; // astrVersions(0, 1) and (1, 1)
        const char *catalogueCaption, *accountingCaption;
    };
    // The caption gets a blank and then the version, so an empty version still leaves the blank:
    // "Dexalon" becomes "Dexalon ".
    const Case cases[] = {
        { "both rows", { { Value("5.1") }, { Value("2.0") } }, "5.1", "2.0", "Dexalon 5.1",
            "Velmorantix 2.0" },
        { "first row blank: the label keeps its trailing blank", { { Value() }, { Value("2.0") } }, "", "2.0",
            "Dexalon ", "Velmorantix 2.0" },
        { "rows past the second are not read", { { Value("5.1") }, { Value("2.0") }, { Value("9.9") } },
            "5.1", "2.0", "Dexalon 5.1", "Velmorantix 2.0" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        writeVersions(c.rows);
        // SetupEnv adds to the caption it finds. Without this reset the second case would start
        // from "Dexalon 5.1".
        m_options.setCaptions(1000);
        EXPECT_EQ(run(), transfer::SetupEnvOutcome::Done);
        EXPECT_EQ(m_versions[0][1], QString::fromLatin1(c.catalogue));
        EXPECT_EQ(m_versions[1][1], QString::fromLatin1(c.accounting));
        EXPECT_EQ(m_options.caption(4), QString::fromLatin1(c.catalogueCaption));
        EXPECT_EQ(m_options.caption(5), QString::fromLatin1(c.accountingCaption));
    }
    EXPECT_TRUE(m_prompter.asked().empty());
}

TEST_F(LocalVersions, UnreadableVersionsCloseTheWindowAfterOneBox)
{
    struct Case
    {
        const char *why;
        // An empty vector writes a table without rows, while nullopt writes no file, so the two
        // failures stay apart.
        std::optional<std::vector<std::vector<Value>>> rows; // nullopt: no QDVERS table
        const char *field;
        const char *catalogueAfter; // astrVersions(0, 1) once it failed
    };
    // In the first case row one is stored before row two turns out to be absent, so 5.1 remains.
    // The captions change only once both versions are read, so they stay bare in all four cases.
    const Case cases[] = {
        { "a single row: the first version is kept, the captions are not touched", { { { Value("5.1") } } },
            "QDVERSION", "5.1" },
        { "no rows", std::vector<std::vector<Value>>(), "QDVERSION", "" },
        { "no QDVERS table", std::nullopt, "QDVERSION", "" },
        { "no QDVERSION field", { { { Value("5.1") } } }, "VERSION", "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // Removes the table of the previous case, which the nullopt case would otherwise read.
        QFile::remove(m_dir.filePath(QStringLiteral("QDVERS.DBF")));
        if (c.rows)
            writeVersions(*c.rows, c.field);
        // Clears the 5.1 left by the first case, so that an expected empty version really comes
        // from this run.
        m_versions = {};
        m_options.setCaptions(1000);
        m_prompter.clear();
        // The answer has to be queued before the run, since the message is shown during it.
        m_prompter.expectMessage(platform::Prompter::Answer::Ok);
        EXPECT_EQ(run(), transfer::SetupEnvOutcome::UnloadWindow);
        // Stops the test on any other count, because the next line takes element 0.
        ASSERT_EQ(m_prompter.asked().size(), 1u);
        const QString text = m_prompter.asked()[0].text;
        // Only the start and the end of the message are fixed; the error text between them may
        // vary.
        EXPECT_TRUE(text.startsWith(QStringLiteral("ErrSetupEnv: "))) << text.toStdString();
        EXPECT_TRUE(text.endsWith(QLatin1Char('\n') + contact)) << text.toStdString();
        EXPECT_EQ(m_versions[0][1], QString::fromLatin1(c.catalogueAfter));
        EXPECT_EQ(m_options.caption(4), QStringLiteral("Dexalon"));
        EXPECT_EQ(m_options.caption(5), QStringLiteral("Velmorantix"));
    }
}

// Calls SetupEnv directly because run() passes the open connection. With a null one, update mode
// has to return Done before it uses the connection.
TEST_F(LocalVersions, UpdateModeReadsNothing)
{
    // No table at all, and no box: update mode opens no data.
    EXPECT_EQ(transfer::SetupEnv(nullptr, true, m_versions, m_options, m_prompter, contact),
        transfer::SetupEnvOutcome::Done);
    EXPECT_EQ(m_options.caption(4), QStringLiteral("Dexalon"));
    EXPECT_EQ(m_options.caption(5), QStringLiteral("Velmorantix"));
    EXPECT_TRUE(m_prompter.asked().empty());
}

TEST_F(LocalVersions, RepeatRunAfterAnUpdateShowsTwoBlanksBeforeTheCatalogueVersion)
{
    writeVersions({ { Value("5.2") }, { Value("2.1") } });
    // This caption already ends in a blank and SetupEnv adds its own, so "Dexalon " with 5.2 gives
    // two blanks. Caption 5 has no trailing blank and gets just one.
    m_options.setCaption(4, QStringLiteral("Dexalon "));
    m_options.setCaption(5, QStringLiteral("Brisquelton"));
    EXPECT_EQ(run(), transfer::SetupEnvOutcome::Done);
    EXPECT_EQ(m_options.caption(4), QStringLiteral("Dexalon  5.2"));
    EXPECT_EQ(m_options.caption(5), QStringLiteral("Brisquelton 2.1"));
}

TEST_F(LocalVersions, UpdateParametersByProgramAndEdition)
{
    std::vector<FieldInfo> fields;
    std::vector<Value> first, second;
    for (int n = 1; n <= 8; ++n) {
        const QString name = QStringLiteral("P_%1").arg(n);
        fields.push_back({ name, 'C', 12, 0 });
        first.push_back(Value(QStringLiteral("V") + name)); // each field holds its own name
        // The second row differs in every field, so reading the wrong row shows up in the value
        // itself.
        second.push_back(Value("WRONG ROW"));
    }
    testsupport::writeTable(m_dir.filePath(QStringLiteral("QDAPPEL.DBF")), fields, { first, second });

    using transfer::UpdateParameter;
    struct Case
    {
        UpdateParameter parameter;
        qint16 edition;
        const char *value;
    };
    // Edition 1 selects P_2 or P_3, and the other editions tried here select the field five
    // further on, P_7 or P_8.
    const Case cases[] = {
        { UpdateParameter::catalogueProgram, 1, "VP_2" }, { UpdateParameter::catalogueProgram, 2, "VP_7" },
        { UpdateParameter::accountingProgram, 1, "VP_3" }, { UpdateParameter::accountingProgram, 2, "VP_8" },
        { UpdateParameter::accountingProgram, 0, "VP_8" }, // any edition other than 1
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        const auto value = transfer::readQdappel(*m_gcnPrg, c.parameter, c.edition);
        // The value is dereferenced next, which needs a successful result, so a failure ends the
        // test here with its message.
        ASSERT_TRUE(value.ok()) << value.error().message.toStdString();
        EXPECT_EQ(*value, QString::fromLatin1(c.value));
    }

    // A blank parameter is empty; a table without the field or without rows is an absent one.
    testsupport::writeTable(m_dir.filePath(QStringLiteral("QDAPPEL.DBF")),
        { { QStringLiteral("P_2"), 'C', 12, 0 } }, { { Value() } });
    const auto blank = transfer::readQdappel(*m_gcnPrg, UpdateParameter::catalogueProgram, 1);
    ASSERT_TRUE(blank.ok());
    // Qt treats a null and an empty string as equal, so this accepts either.
    EXPECT_EQ(*blank, QString());
    // The table now holds P_2 alone, and this parameter needs P_3 for edition 1.
    EXPECT_FALSE(transfer::readQdappel(*m_gcnPrg, UpdateParameter::accountingProgram, 1).ok());
    testsupport::writeTable(
        m_dir.filePath(QStringLiteral("QDAPPEL.DBF")), { { QStringLiteral("P_2"), 'C', 12, 0 } }, {});
    // The field exists but there is no row to read. That is a failure, unlike the blank row above,
    // which succeeds with an empty text.
    EXPECT_FALSE(transfer::readQdappel(*m_gcnPrg, UpdateParameter::catalogueProgram, 1).ok());
    QFile::remove(m_dir.filePath(QStringLiteral("QDAPPEL.DBF")));
    // With the file gone the call must report an error through its result too.
    EXPECT_FALSE(transfer::readQdappel(*m_gcnPrg, UpdateParameter::catalogueProgram, 1).ok());
}

} // namespace

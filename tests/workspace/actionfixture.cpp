#include "actionfixture.h"

#include "catalistfields.h"
#include "dbase/table.h"
#include "resources/strings.h"
#include "startup/pricetables.h"

#include <QDir>

#include <gtest/gtest.h>

namespace actionfixture {

namespace {

namespace px = startup::prixlist;
namespace cl = startup::catalist;

// Writes the rows as a table, with the values put in the order of the fields. A row need not name
// every field, but a name that matches no field fails the test, so a typing error in test data
// does not go unnoticed.
void writeTable(
    const QString &path, const std::vector<dbase::FieldInfo> &fields, const std::vector<Row> &rows)
{
    auto builder = dbase::TableBuilder::create(fields);
    ASSERT_TRUE(builder) << builder.error().message.toStdString();
    for (const Row &row : rows) {
        std::vector<dbase::Value> values;
        for (const dbase::FieldInfo &field : fields)
            values.push_back(row.value(field.name));
        for (const QString &name : row.keys()) {
            const bool known = std::any_of(fields.begin(), fields.end(),
                [&](const dbase::FieldInfo &f) { return f.name.compare(name, Qt::CaseInsensitive) == 0; });
            ASSERT_TRUE(known) << "no field " << name.toStdString();
        }
        auto added = builder->addRow(values);
        ASSERT_TRUE(added) << added.error().message.toStdString();
    }
    // Replaces a table already at that path, so the file holds only the rows given here.
    auto saved = builder->save(path, { .replace = true });
    ASSERT_TRUE(saved) << saved.error().message.toStdString();
}

// Returns null after noting the failure, since a function with a return value cannot use ASSERT.
std::unique_ptr<dbase::Recordset> openRecordset(dbase::Connection &connection, const char *sql)
{
    auto rs = connection.openRecordset(QString::fromLatin1(sql));
    EXPECT_TRUE(rs) << rs.error().message.toStdString();
    return rs ? std::move(*rs) : nullptr;
}

} // namespace

// Writes both tables before opening the connection on their folder. If the connection cannot be
// opened, the failure is noted and the recordsets are not opened.
Store::Store(const std::vector<Row> &lists, const std::vector<Row> &catalogues, int listColumns)
{
    writeTable(
        QDir(m_dir.path()).filePath(QStringLiteral("PRIXLIST.DBF")), px::usualFields(listColumns), lists);
    writeTable(QDir(m_dir.path()).filePath(QStringLiteral("CATALIST.DBF")), testsupport::catalistFields(30),
        catalogues);
    auto connection = dbase::Connection::open(m_dir.path());
    if (!connection) {
        ADD_FAILURE() << connection.error().message.toStdString();
        return;
    }
    m_connection = std::move(*connection);
    // The order by description is what positions in the selection table refer to; the first row in
    // the test data need not be record 0 here.
    m_prixList = openRecordset(*m_connection, "SELECT * FROM PRIXLIST ORDER BY [DESC]");
    m_cataList = openRecordset(*m_connection, "SELECT * FROM CATALIST ORDER BY [DESC]");
    m_prixCodes = openRecordset(*m_connection, "SELECT FICHIER, CODEGRO FROM PRIXLIST");
}

// Opens its own connection, so it sees what was saved to the files and not edits still pending in
// the store's recordsets.
Row Store::find(const QString &table, const QString &fichier) const
{
    auto connection = dbase::Connection::open(m_dir.path());
    if (!connection) {
        ADD_FAILURE() << connection.error().message.toStdString();
        return {};
    }
    auto rs = (*connection)->openRecordset(table);
    if (!rs) {
        ADD_FAILURE() << rs.error().message.toStdString();
        return {};
    }
    Row found;
    int matches = 0;
    for ((*rs)->moveFirst(); !(*rs)->eof(); (*rs)->moveNext()) {
        // The field is trimmed before the comparison, so the code passed in must come without
        // blanks around it.
        if ((*rs)->value(QStringLiteral("FICHIER")).toString().trimmed() != fichier)
            continue;
        ++matches;
        for (int f = 0; f < (*rs)->fieldCount(); ++f)
            found.insert((*rs)->field(f).name, (*rs)->value(f));
    }
    // A missing or doubled code is a test failure. With no match the row returned is empty, so
    // checks on its fields would say little without this one.
    EXPECT_EQ(matches, 1) << table.toStdString() << " " << fichier.toStdString();
    return found;
}

Row Store::list(const QString &fichier) const
{
    return find(QStringLiteral("PRIXLIST"), fichier);
}

Row Store::catalogue(const QString &fichier) const
{
    return find(QStringLiteral("CATALIST"), fichier);
}

QString Store::listText(const QString &fichier, const QString &field) const
{
    return list(fichier).value(field).toString();
}

QString Store::catalogueText(const QString &fichier, const QString &field) const
{
    return catalogue(fichier).value(field).toString();
}

// The host is built on the run's own store, selection table and prompter, so ticks that it clears
// are seen by the action under test.
ActionRun::ActionRun(const std::vector<Row> &lists, const std::vector<Row> &catalogues, int listColumns)
    : store(lists, catalogues, listColumns)
    , host(store, gaListes, prompter)
{
}

workspace::ActionData ActionRun::data()
{
    return { store.grsPrixList(), store.grsCataList(), store.grsPrixCodes(), gaListes, prompter, 1000,
        QStringLiteral("contact") };
}

FakeHost::FakeHost(Store &store, workspace::SelectionTable &gaListes, platform::Prompter &prompter)
    : m_store(store)
    , m_gaListes(gaListes)
    , m_prompter(prompter)
{
}

// Asks whether to save, then writes or discards. On Yes, mode 3 writes the whole batch and mode 1
// the current record; any other mode writes nothing. The result is true only for a write that
// succeeded, so a refusal and a failed write both give false.
bool FakeHost::SauveChange(qint32 lngMode)
{
    saves.push_back(lngMode);
    dbase::Recordset &rs = m_store.grsPrixList();
    const auto answer = m_prompter.message(resources::loadString(resources::frenchBase, 61), QString(),
        platform::Prompter::Buttons::YesNo, platform::Prompter::Icon::Warning);
    bool written = false;
    if (answer == platform::Prompter::Answer::Yes) {
        if (lngMode == 3)
            written = bool(rs.updateBatch());
        else if (lngMode == 1)
            written = bool(rs.update());
    } else {
        // A refusal drops the edit of the current record as well as the collected batch, and
        // unticks every list.
        rs.cancelUpdate();
        rs.cancelBatch();
        for (auto &row : m_gaListes)
            row[0].clear();
    }
    // Done on each path, whatever the answer was, so the caller finds no pending change and
    // rebuilt trees.
    change = 0;
    rebuildTrees();
    return written;
}

// Keeps the latest state in bound and the whole sequence in bindings, so a test can also see that
// the controls were unbound and bound again.
void FakeHost::MPSetupConfig(bool blnOn)
{
    bound = blnOn;
    bindings.push_back(blnOn);
}

// Only tabs 0 and 1 have an entry in catNode; any other number gives no node instead of reading
// past the array.
std::optional<workspace::TreeNodeInfo> FakeHost::selectedCatalogueNode(int tab) const
{
    return tab == 0 || tab == 1 ? catNode[tab] : std::nullopt;
}

// The view is recorded before the queue is checked, so a dialog that no test expected can still be
// inspected.
workspace::CatalogChoice FakeHost::showFrmCatalog(const workspace::CatalogView &view)
{
    views.push_back(view);
    if (choices.empty()) {
        ADD_FAILURE() << "unexpected catalogue dialog";
        return {};
    }
    const workspace::CatalogChoice choice = choices.front();
    choices.pop_front();
    return choice;
}

// Without a department the answer repeats the one that the question proposes: if the question
// comes with "10", the answer has "10". An empty string, in contrast, is passed on as an empty
// department.
void ScriptedQuestionBox::expectOk(const QString &text, bool option, std::optional<QString> department)
{
    Scripted scripted;
    scripted.answer.button = workspace::QuestionAnswer::Button::Ok;
    scripted.answer.text = text;
    scripted.answer.option = option;
    scripted.keepDepartment = !department.has_value();
    scripted.answer.department = department.value_or(QString());
    m_answers.push_back(scripted);
}

void ScriptedQuestionBox::expectAbandon()
{
    m_answers.push_back({});
}

workspace::QuestionAnswer ScriptedQuestionBox::ask(const workspace::Question &question)
{
    asked.push_back(question);
    if (m_answers.empty()) {
        ADD_FAILURE() << "unexpected question: " << question.question.toStdString();
        return {};
    }
    // Copied before it is removed from the queue, because the department may still have to be
    // filled in from the question.
    Scripted scripted = m_answers.front();
    m_answers.pop_front();
    if (scripted.keepDepartment)
        scripted.answer.department = question.department;
    return scripted.answer;
}

// Builds a selection table with one row for each price list and ticks the given positions, counted
// from 0 in the order of grsPrixList. A position must be below the record count, as the row is
// reached without a range check.
workspace::SelectionTable ticked(Store &store, std::initializer_list<int> positions)
{
    dbase::Recordset &rs = store.grsPrixList();
    workspace::SelectionTable table(std::size_t(rs.recordCount()));
    for (const int position : positions) {
        rs.moveFromFirst(position);
        table[std::size_t(position)][0] = rs.value(px::Fichier).toString().trimmed();
    }
    // Puts the recordset back on its first record, so the action under test does not start on the
    // list ticked last.
    rs.moveFirst();
    return table;
}

} // namespace actionfixture

#pragma once

#include "dbase/connection.h"
#include "dbase/recordset.h"
#include "scriptedprompter.h"
#include "workspace/actionhost.h"
#include "workspace/activation.h"

#include <QMap>
#include <QString>
#include <QTemporaryDir>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

// A store drive for the workspace actions: PRIXLIST and CATALIST written from the rows a test gives,
// the shared recordsets opened over them as the data layer opens them, a main window stand-in and a
// scripted question box. After an action the tables are read back from disk with a connection of
// their own.
namespace actionfixture {

// One record by field name; fields not given are empty.
using Row = QMap<QString, dbase::Value>;

class Store
{
public:
    // Writes PRIXLIST (the usual 46 columns) and CATALIST (nine categories, GRDn 30 wide), then
    // opens the recordsets; a failure fails the test.
    // `listColumns` 45 writes the layout the store system delivers, without CATNO.
    Store(const std::vector<Row> &lists, const std::vector<Row> &catalogues, int listColumns = 46);

    dbase::Recordset &grsPrixList() { return *m_prixList; }
    dbase::Recordset &grsCataList() { return *m_cataList; }
    dbase::Recordset &grsPrixCodes() { return *m_prixCodes; }
    QString path() const { return m_dir.path(); }

    // The records as the tables hold them now, found by FICHIER; an empty row when there is none.
    Row list(const QString &fichier) const;
    Row catalogue(const QString &fichier) const;
    // A field's text as stored, Null as "".
    QString listText(const QString &fichier, const QString &field) const;
    QString catalogueText(const QString &fichier, const QString &field) const;

private:
    Row find(const QString &table, const QString &fichier) const;

    QTemporaryDir m_dir;
    std::unique_ptr<dbase::Connection> m_connection;
    std::unique_ptr<dbase::Recordset> m_prixList;
    std::unique_ptr<dbase::Recordset> m_cataList;
    std::unique_ptr<dbase::Recordset> m_prixCodes;
};

// The main window as the actions see it. SauveChange stands in for the window's step: it asks
// string 61, writes on Yes (the batch for 3, the current record for 1), drops every pending edit and
// unticks every list on No, then resets lngChange and rebuilds the trees.
class FakeHost final : public workspace::ActionHost
{
public:
    FakeHost(Store &store, workspace::SelectionTable &gaListes, platform::Prompter &prompter);

    qint32 lngChange() const override { return change; }
    void setLngChange(qint32 value) override { change = value; }
    bool SauveChange(qint32 lngMode) override;
    void MPSetupConfig(bool blnOn) override;
    void rebuildTrees() override { ++rebuilds; }
    QString strActiveTree() const override { return activeTree; }
    qint32 intCatTab() const override { return catTab; }
    qint32 lngSelList() const override { return selList; }
    void setLngSelList(qint32 index) override { selList = index; }
    qint32 lngSelCat() const override { return selCat; }
    void setLngSelCat(qint32 index) override { selCat = index; }
    std::optional<workspace::TreeNodeInfo> selectedListNode() const override { return listNode; }
    std::optional<workspace::TreeNodeInfo> selectedCatalogueNode(int tab) const override;
    QString currentListText(int position) const override { return panel.value(position); }
    workspace::CatalogChoice showFrmCatalog(const workspace::CatalogView &view) override;

    qint32 change = 0;
    std::vector<qint32> saves; // the modes SauveChange was run with
    int rebuilds = 0;
    bool bound = true;
    std::vector<bool> bindings; // every MPSetupConfig call
    QString activeTree;
    qint32 catTab = 0;
    qint32 selList = 0;
    qint32 selCat = 0;
    std::optional<workspace::TreeNodeInfo> listNode;
    std::optional<workspace::TreeNodeInfo> catNode[2];
    QMap<int, QString> panel; // the hidden boxes' texts by field position
    std::deque<workspace::CatalogChoice> choices; // how the dialog closes, in turn
    std::vector<workspace::CatalogView> views; // what it showed

private:
    Store &m_store;
    workspace::SelectionTable &m_gaListes;
    platform::Prompter &m_prompter;
};

// A question box answered from a script; a question it has no answer for fails the test.
class ScriptedQuestionBox final : public workspace::QuestionBox
{
public:
    void expectOk(const QString &text, bool option = true, std::optional<QString> department = std::nullopt);
    void expectAbandon();

    workspace::QuestionAnswer ask(const workspace::Question &question) override;
    void unload() override { ++unloads; }

    std::vector<workspace::Question> asked;
    int unloads = 0;
    bool allAnswered() const { return m_answers.empty(); }

private:
    struct Scripted
    {
        workspace::QuestionAnswer answer;
        bool keepDepartment = false; // answer with the department the box proposed
    };
    std::deque<Scripted> m_answers;
};

// What an action runs over: a store of these rows, the selection, the window stand-in and the
// prompter its questions go to.
struct ActionRun
{
    ActionRun(const std::vector<Row> &lists, const std::vector<Row> &catalogues, int listColumns = 46);
    // The shared recordsets, the selection and the prompter, as the window hands them to an action.
    workspace::ActionData data();

    testsupport::ScriptedPrompter prompter;
    Store store;
    workspace::SelectionTable gaListes;
    FakeHost host;
};

// The selection table for a store of `count` lists with the given positions ticked.
workspace::SelectionTable ticked(Store &store, std::initializer_list<int> positions);

} // namespace actionfixture

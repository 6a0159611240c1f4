/*
 * Tests the configuration panel of the main window and SauveChange, the step that saves or reverts
 * its edits. The first tests check the key and text rules alone, without a window. The others
 * build a Store: real tables in a temporary folder, the shared state and recordsets over them, and
 * a shown window with the panel. They load a list, type or click as a clerk would, and answer the
 * questions from a script queued beforehand. Results are then compared in the panel, in the shared
 * recordset and in the file itself, which differ while an edit is pending.
 */
#include "workspace/ui/configpanel.h"

#include "dbase/connection.h"
#include "dbase/recordset.h"
#include "dbase/table.h"
#include "files.h"
#include "printers.h"
#include "scriptedprompter.h"
#include "startup/appstate.h"
#include "startup/pricetables.h"
#include "startup/ui/datacombo.h"
#include "workspace/fieldtext.h"
#include "workspace/keyfilter.h"
#include "workspace/treekeys.h"
#include "workspace/ui/frmmain.h"
#include "workspace/ui/workspacetree.h"
#include "workspace/workspacemodel.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace dbase {
// Google Test finds this by argument-dependent lookup, so it has to stay in the namespace of
// Value. The quotes keep an empty text apart from Null in a failure message.
inline void PrintTo(const Value &value, std::ostream *os)
{
    *os << (value.isNull() ? std::string("Null") : '"' + value.toString().toStdString() + '"');
}
} // namespace dbase

namespace workspace {
namespace {

namespace px = startup::prixlist;
using Answer = platform::Prompter::Answer;

// ---- Rules ----

TEST(OnlyNum, KeepsDigitsThePointAndBackspace)
{
    // OnlyNum returns the kept character code as decimal text. The digit 0 therefore comes back as
    // "48", while "0" means the key is refused.
    struct Case
    {
        int key;
        const char *kept;
    };
    const Case cases[] = {
        { '0', "48" }, { '9', "57" }, { '.', "46" }, { 8, "8" },
        { ',', "0" }, // the comma is no decimal separator
        { '-', "0" }, { 'a', "0" }, { ' ', "0" }, { 13, "0" }, { 0xE9, "0" }, // é
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(OnlyNum(c.key), QString::fromLatin1(c.kept));
    }
}

TEST(ConfigKeyPress, UpperCasesThenAppliesTheBoxRule)
{
    struct Case
    {
        const char *why;
        int index;
        int key;
        // Number of characters in the box before the key. A key is taken while this is below the
        // box's limit, so 24 lets a 25th character into the supplier box and 25 refuses the next.
        int length;
        // Character code to type in place of the key; 0 types nothing.
        int kept;
        bool moveFocus = false;
    };
    // The limits tested are 4 for box 5, 25 for box 20, 9 for the sub-group codes and 8 for box
    // 44. Upper-casing may leave the Latin-1 range: ÿ (0xFF) gives 0x178, and the Unicode upper
    // case of µ is a Greek capital letter, so µ is kept as it is. The number rule runs on the
    // upper-cased key, so e is refused as E and cannot start an exponent.
    const Case cases[] = {
        { "group code with three characters takes a fourth, upper-cased", 5, 'a', 3, 'A' },
        { "group code with four refuses a fifth", 5, 'B', 4, 0 },
        { "Backspace still works in a full group code", 5, 8, 4, 8 },
        { "supplier: é becomes É", 20, 0xE9, 0, 0xC9 },
        { "supplier: ÿ becomes Ÿ, which the code page holds", 20, 0xFF, 3, 0x178 },
        { "supplier: µ has no upper case in the code page and stays", 20, 0xB5, 3, 0xB5 },
        { "supplier: a character the tables cannot hold is refused", 20, 0x151, 3, 0 },
        { "supplier takes a 25th character", 20, 'x', 24, 'X' },
        { "supplier refuses a 26th", 20, 'x', 25, 0 },
        { "sub-group code refuses a tenth", 39, 'x', 9, 0 },
        { "sub-group code takes a ninth", 21, 'x', 8, 'X' },
        { "matrix refuses a ninth", 44, 'x', 8, 0 },
        { "percentage takes a digit", 22, '5', 2, '5' },
        { "percentage takes a point, even a second one", 13, '.', 4, '.' },
        { "percentage refuses a comma", 13, ',', 1, 0 },
        { "percentage refuses a letter after upper-casing", 12, 'e', 0, 0 },
        { "hidden boxes filter as numbers too", 45, 'a', 0, 0 },
        { "Enter moves the focus and types nothing", 20, 13, 0, 0, true },
        { "Enter in a number box as well", 13, 13, 0, 0, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const ConfigKey key = configKeyPress(c.index, c.key, c.length);
        EXPECT_EQ(key.keyAscii, c.kept);
        EXPECT_EQ(key.moveFocus, c.moveFocus);
    }
}

// Covers both directions: fieldBoxText turns a field's value into the text of a box, and
// fieldBoxValue turns that text into a value to store.
TEST(FieldBoxText, ShowsAndReadsBackEachFieldType)
{
    const dbase::FieldInfo pct { QStringLiteral("PCT1"), 'N', 6, 2 };
    const dbase::FieldInfo level { QStringLiteral("COUTDE"), 'N', 1, 0 };
    const dbase::FieldInfo text { QStringLiteral("FOURNIS"), 'C', 25, 0 };
    const dbase::FieldInfo flag { QStringLiteral("UTILISER"), 'L', 1, 0 };
    const dbase::FieldInfo date { QStringLiteral("DATEEFF"), 'D', 8, 0 };

    // With the last argument true, a number is padded to the field's decimals, here two. With
    // false, the same value shows as 12.5.
    EXPECT_EQ(fieldBoxText(pct, dbase::Value(12.5), true), QStringLiteral("12.50"));
    EXPECT_EQ(fieldBoxText(pct, dbase::Value(12.5), false), QStringLiteral("12.5"));
    EXPECT_EQ(fieldBoxText(level, dbase::Value(3), true), QStringLiteral("3"));
    EXPECT_EQ(fieldBoxText(pct, dbase::Value(), true), QString());
    EXPECT_EQ(fieldBoxText(text, dbase::Value(QStringLiteral("AB  ")), false), QStringLiteral("AB"))
        << "the padding of a fixed-width field would count against the box's limit";
    EXPECT_EQ(fieldBoxText(flag, dbase::Value(true), false), QStringLiteral("True"));
    EXPECT_EQ(fieldBoxText(date, dbase::Value(QDate(2004, 3, 1)), false), QStringLiteral("2004-03-01"));

    struct Case
    {
        const char *why;
        dbase::FieldInfo field;
        const char *text;
        std::optional<dbase::Value> value; // nullopt: refused
    };
    // Null and refused are different results: blanks give a value that is Null, while bad text
    // gives no value at all. The key rule lets a second point through, so "1.2.3" can be typed and
    // has to be refused here.
    const Case cases[] = {
        { "a number with a point", pct, "12.5", dbase::Value(12.5) },
        { "blanks are Null", pct, "  ", dbase::Value() },
        { "two points are no number", pct, "1.2.3", std::nullopt },
        { "a comma is no separator", pct, "1,5", std::nullopt },
        { "a lone point", pct, ".", std::nullopt },
        { "text keeps its leading blanks", text, " AB", dbase::Value(QStringLiteral(" AB")) },
        { "empty text is Null", text, "", dbase::Value() },
        { "a logical", flag, "True", dbase::Value(true) },
        { "a date", date, "2004-03-01", dbase::Value(QDate(2004, 3, 1)) },
        { "no date", date, "1 mars", std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const auto value = fieldBoxValue(c.field, QString::fromUtf8(c.text));
        // ASSERT ends the test on a mismatch, so below this line a present value means the
        // expected one is present too and both can be dereferenced.
        ASSERT_EQ(bool(value), c.value.has_value());
        if (value) {
            EXPECT_EQ(*value, *c.value);
        }
    }
}

// ---- Panel and save-or-revert, over a small store ----

// A price list of the fixture; the rest of its columns stay blank.
struct ListRow
{
    const char *desc; // the recordset's order
    const char *fichier;
    // Empty becomes Null in the table, as for the other texts of a row.
    const char *codegro;
    // Three states: without a value the column stays Null, which SauveChange treats differently
    // from false.
    std::optional<bool> pasObliger;
    // Cost level from 1 to 3; level n is shown by option button optDe(n - 1).
    int coutDe;
    const char *fournis;
    // Matches a CODEP of DEPART, whose description the department box shows.
    const char *departem;
};

// Kept in order of desc, so that an index here equals the position in a recordset ordered by DESC.
// Store::load, Store::onDisk and the tests use one number for both. The last three rows cover the
// ways an empty group code can be treated: required, optional and undecided.
const ListRow storeLists[] = {
    { "Alpha", "A01", "AB", false, 2, "ACIER", "F" },
    { "Bravo", "B02", "CD", false, 3, "BOIS", "M" },
    { "Charlie", "C03", "", true, 1, "CUIVRE", "S" },
    { "Delta", "D04", "", std::nullopt, 3, "DURIT", "F" },
};

// The usual layout, with two decimals in the sub-group percentages, as the panel shows them.
std::vector<dbase::FieldInfo> priceListLayout(int columns)
{
    std::vector<dbase::FieldInfo> fields = px::usualFields(columns);
    for (int n = 1; n <= px::subGroupCount; ++n) {
        // In a table with fewer columns a sub-group percentage may lie past the end of the layout,
        // and such a position is skipped.
        const int position = px::subGroupPctPosition(n);
        if (position < columns)
            fields[std::size_t(position)] = { px::fieldName(position), 'N', 6, 2 };
    }
    return fields;
}

// Gives one row with a value for each column, Null where nothing is set. The vector is indexed
// without a check, so columns must be greater than each position written here.
std::vector<dbase::Value> priceListValues(const ListRow &row, int columns)
{
    // Turns an empty string into Null, as fieldBoxValue does for an emptied text box.
    const auto text
        = [](const char *value) { return *value ? dbase::Value(QString::fromUtf8(value)) : dbase::Value(); };
    std::vector<dbase::Value> values(static_cast<std::size_t>(columns));
    values[px::Utiliser] = dbase::Value(true);
    values[px::Desc] = text(row.desc);
    values[px::Fichier] = text(row.fichier);
    values[px::DateEff] = dbase::Value(QDate(2004, 3, 1));
    values[px::DateStk] = dbase::Value(QDate(2004, 3, 1));
    values[px::CodeGro] = text(row.codegro);
    if (row.pasObliger)
        values[px::PasObliger] = dbase::Value(*row.pasObliger);
    values[px::CoutDe] = dbase::Value(row.coutDe);
    values[px::Pct1] = dbase::Value(12.5);
    values[px::Departem] = text(row.departem);
    values[px::ChDesc1] = dbase::Value(true);
    values[px::ChDesc2] = dbase::Value(false);
    values[px::Fournis] = text(row.fournis);
    values[px::subGroupPosition(1)] = dbase::Value(QStringLiteral("SG1"));
    values[px::subGroupPctPosition(1)] = dbase::Value(4.5);
    // Joined with the list's own code, so that each list has a different text: B02 gives FAMB02.
    values[px::FicFamille] = dbase::Value(QStringLiteral("FAM") + QString::fromUtf8(row.fichier));
    return values;
}

using testsupport::writeTable;
// The whole file is compared before and after a step, which shows that no byte of the table was
// written, not merely that one field kept its value.
QByteArray fileBytes(const QString &path)
{
    return testsupport::readFile(path);
}

// Answers from a script like ScriptedPrompter, and lets a test look at the window while a box is up.
class ProbePrompter final : public platform::Prompter
{
public:
    testsupport::ScriptedPrompter script;
    // Runs before the scripted answer is given, so it sees the window as it is while the question
    // is open.
    std::function<void(const QString &text)> whileAsked;

    Answer message(const QString &text, const QString &title, Buttons buttons, Icon icon) override
    {
        // Calling an empty std::function throws, and many tests set no callback.
        if (whileAsked)
            whileAsked(text);
        return script.message(text, title, buttons, icon);
    }
    std::optional<QString> input(
        const QString &prompt, const QString &title, const QString &defaultText) override
    {
        return script.input(prompt, title, defaultText);
    }
};

// A working directory with PRIXLIST, an empty CATALIST and DEPART, the shared state over it, and
// the main window with its configuration panel, loaded and shown.
class Store
{
public:
    // Builds the fixture from the bottom up: tables, connection, recordsets, window, panel.
    // Passing a smaller column count creates a PRIXLIST that lacks its last fields.
    explicit Store(int columns = px::fieldCount)
    {
        std::vector<std::vector<dbase::Value>> lists;
        for (const ListRow &row : storeLists)
            lists.push_back(priceListValues(row, columns));
        writeTable(file(QStringLiteral("PRIXLIST.DBF")), priceListLayout(columns), lists);
        writeTable(file(QStringLiteral("CATALIST.DBF")),
            { { QStringLiteral("FICHIER"), 'C', 3, 0 }, { QStringLiteral("DESC"), 'C', 30, 0 },
                { QStringLiteral("UTILISER"), 'L', 1, 0 }, { QStringLiteral("DATEEFF"), 'D', 8, 0 },
                { QStringLiteral("DATESTK"), 'D', 8, 0 } },
            {});
        // The order F, M, S matters: tests press Down to get from Freins to Moteur, and End to
        // reach Suspension.
        writeTable(file(QStringLiteral("DEPART.DBF")),
            { { QStringLiteral("CODEP"), 'C', 3, 0 }, { QStringLiteral("DESCR"), 'C', 20, 0 } },
            { { dbase::Value(QStringLiteral("F")), dbase::Value(QStringLiteral("Freins")) },
                { dbase::Value(QStringLiteral("M")), dbase::Value(QStringLiteral("Moteur")) },
                { dbase::Value(QStringLiteral("S")), dbase::Value(QStringLiteral("Suspension")) } });

        state.giLang = 1000;
        state.prompter = &prompter;
        auto connection = dbase::Connection::open(m_dir.path());
        // EXPECT is used because the ASSERT macros return from the function, which a constructor
        // does not allow.
        EXPECT_TRUE(connection);
        state.gcnListes = std::move(*connection);
        const auto open = [this](const char *sql) {
            auto rs = state.gcnListes->openRecordset(QString::fromLatin1(sql));
            EXPECT_TRUE(rs) << sql;
            return rs ? std::move(*rs) : nullptr;
        };
        // DESC is an SQL keyword, hence the brackets. The ordering has to match the query in
        // onDisk, or the same position would name different lists.
        state.grsPrixList = open("SELECT * FROM PRIXLIST ORDER BY [DESC]");
        state.grsCataList = open("SELECT * FROM CATALIST ORDER BY [DESC]");
        state.grsDepart = open("SELECT TOP 13 * FROM DEPART");
        // One row more than there are lists. The tests use the list position as the row index and
        // put the FICHIER code in element 0 to mark a list as selected.
        model.gaListes.resize(std::size(storeLists) + 1);

        window = std::make_unique<frmMain>(state, model);
        panel = new ConfigPanel(*window, state);
        // The panel is handed over before Form_Load, so it is in place when the window loads.
        window->setConfigPanel(panel);
        window->Form_Load();
        window->show();
        // Qt gives keyboard focus within an active window only, and many tests depend on focus
        // entering and leaving the boxes.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // The panel's tab must be the visible one: a control on a hidden page cannot take the
        // focus or be clicked as a clerk would.
        window->tbsInfo()->setCurrentWidget(window->configurationTab());
        EXPECT_TRUE(prompter.script.asked().empty()) << "the load asks nothing";
    }

    QString file(const QString &name) const { return m_dir.filePath(name); }

    // A list loaded into the panel as a click in the activated-lists tree does it.
    void load(int position)
    {
        WorkspaceTree *tree = window->tvwList(0);
        QTreeWidgetItem *node = tree->nodeByKey(listKey(position));
        {
            // Without the guard, changing the current item could already start the window's own
            // handling through the tree's signals. The inner scope ends the blocking before
            // NodeClick, which is then called once, by hand.
            const QSignalBlocker guard(tree);
            tree->setCurrentItem(node);
        }
        window->NodeClick(0, node);
    }
    // Null for the field positions that have no text box, so a loop over all indexes has to check.
    QLineEdit *box(int index) const { return panel->txtConfig(index); }
    // The recordset the panel is bound to. It shows pending edits, which onDisk does not.
    dbase::Recordset &prix() const { return *state.grsPrixList; }

    // Field values of one list as the table holds them now, read through a connection of its own.
    std::vector<dbase::Value> onDisk(int position) const
    {
        // The separate connection keeps unsaved edits in the shared recordset out of the result.
        // If it cannot open the table, the vector is empty, so check the size where that matters.
        auto connection = dbase::Connection::open(m_dir.path());
        if (!connection)
            return {};
        auto rs = (*connection)->openRecordset(QStringLiteral("SELECT * FROM PRIXLIST ORDER BY [DESC]"));
        if (!rs)
            return {};
        (*rs)->moveFromFirst(position);
        std::vector<dbase::Value> values;
        for (int f = 0; f < (*rs)->fieldCount(); ++f)
            values.push_back((*rs)->value(f));
        return values;
    }

    // Taking the focus selects what a box holds, so the typed text replaces it. A box that already
    // has the focus keeps its cursor, and the text is added there.
    void type(int index, const QString &text)
    {
        box(index)->setFocus();
        QTest::keyClicks(box(index), text);
    }

    // The order of the members matters on destruction, which runs backwards: the window goes
    // first, while the prompter, model and state it was given still exist, and the folder is
    // removed last, after the state has let go of its connection.
    QTemporaryDir m_dir;
    startup::AppState state;
    workspace::WorkspaceModel model;
    ProbePrompter prompter;
    std::unique_ptr<frmMain> window;
    ConfigPanel *panel = nullptr;
};

// Follows one panel through three situations: bound to a list, unbound while the recordset moves,
// and bound to another list. None of this may count as an edit.
TEST(ConfigPanel, ShowsTheCurrentListByFieldPosition)
{
    Store store;
    EXPECT_EQ(store.panel->objectName(), QStringLiteral("picConfig"));
    ASSERT_NE(store.panel->picFrame(), nullptr);
    store.load(1);

    EXPECT_EQ(store.box(px::Fournis)->text(), QStringLiteral("BOIS"));
    EXPECT_EQ(store.box(px::CodeGro)->text(), QStringLiteral("CD"));
    // The stored 12.5 appears with the two decimals of its field.
    EXPECT_EQ(store.box(px::Pct1)->text(), QStringLiteral("12.50"));
    EXPECT_EQ(store.box(px::subGroupPosition(1))->text(), QStringLiteral("SG1"));
    EXPECT_EQ(store.box(px::subGroupPctPosition(1))->text(), QStringLiteral("4.50"));
    EXPECT_EQ(store.box(px::FicFamille)->text(), QStringLiteral("FAMB02"));
    EXPECT_EQ(store.box(px::Desc)->text(), QStringLiteral("Bravo")) << "hidden boxes carry their field too";
    EXPECT_EQ(store.box(px::DateEff)->text(), QStringLiteral("2004-03-01"));
    EXPECT_EQ(store.panel->cmbDepart()->currentText(), QStringLiteral("Moteur"));
    EXPECT_TRUE(store.panel->chkCH(0)->isChecked());
    EXPECT_FALSE(store.panel->chkCH(1)->isChecked());
    EXPECT_TRUE(store.panel->optDe(2)->isChecked()) << "the cost level 3 of the list";

    // What the clerk sees and may change.
    for (int hidden : { 0, 1, 2, 11, 45 })
        EXPECT_TRUE(store.box(hidden)->isHidden()) << hidden;
    // Boxes 3 and 4 are shown for information: visible, but closed to typing.
    for (int disabled : { 3, 4 }) {
        EXPECT_FALSE(store.box(disabled)->isHidden()) << disabled;
        EXPECT_FALSE(store.box(disabled)->isEnabled()) << disabled;
    }
    for (int absent : { 6, 10, 15, 16, 19, 41, 43 })
        EXPECT_EQ(store.box(absent), nullptr) << absent;

    // Unbound, the boxes keep what they show for the code that reads them.
    store.window->MPSetupConfig(false);
    // Moves the recordset to Delta behind the panel's back and announces it by hand. An unbound
    // panel has to ignore the signal, which is why Bravo is still expected below.
    store.prix().moveFromFirst(3);
    emit store.window->currentListChanged();
    // -1 stands for a box that is bound to no field.
    EXPECT_EQ(store.panel->boundField(px::Desc), -1);
    EXPECT_EQ(store.box(px::Desc)->text(), QStringLiteral("Bravo"));
    // Binding again reads the current record at once, without another signal.
    store.window->MPSetupConfig(true);
    EXPECT_EQ(store.box(px::Desc)->text(), QStringLiteral("Delta"));

    // Another list: the panel follows the recordset, and loading it is no edit.
    store.load(0);
    EXPECT_EQ(store.box(px::Fournis)->text(), QStringLiteral("ACIER"));
    EXPECT_EQ(store.panel->cmbDepart()->currentText(), QStringLiteral("Freins"));
    EXPECT_TRUE(store.panel->optDe(1)->isChecked());
    EXPECT_EQ(store.window->model().lngChange(), 0);
    EXPECT_FALSE(store.prix().editPending());
    // Runs over all 46 indexes, including those without a box, for which dataChanged has to answer
    // false as well.
    for (int i = 0; i < 46; ++i)
        EXPECT_FALSE(store.panel->dataChanged(i)) << i;
}

TEST(ConfigPanel, CaptionsComeFromTheWindowsTable)
{
    Store store;
    // Looks a control up by object name and reads its caption, whichever kind it is. A name that
    // is not found gives "<missing>", so the comparison fails with a readable text instead of a
    // null pointer.
    const auto caption = [&](const char *name) {
        QWidget *control = store.panel->findChild<QWidget *>(QString::fromLatin1(name));
        if (auto *label = qobject_cast<QLabel *>(control))
            return label->text();
        if (auto *button = qobject_cast<QAbstractButton *>(control))
            return button->text();
        if (auto *frame = qobject_cast<QGroupBox *>(control))
            return frame->title();
        return QStringLiteral("<missing>");
    };
    EXPECT_EQ(caption("lblConfig(5)"), QStringLiteral("Code de groupe"));
    EXPECT_EQ(caption("lblConfig(16)"), QStringLiteral("Département"));
    EXPECT_EQ(caption("lblConfig(4)"), QStringLiteral("Date du répertoire"));
    EXPECT_EQ(caption("fraCoutant"), QStringLiteral("Niveau du coûtant:"));
    EXPECT_EQ(caption("optDe(2)"), QStringLiteral("Distributeur"));
    EXPECT_EQ(caption("lblCH(2)"), QStringLiteral("Coûtant"));
    EXPECT_EQ(caption("lblSGRPCT(1)"), QStringLiteral("%"));
    EXPECT_EQ(caption("lblCOUTPCT"), QStringLiteral("Pourcentage (si applicable)"));
}

// The table is created without the column for box 45. That box must stay unbound, and the missing
// column must not shift the binding of the others.
TEST(ConfigPanel, ATableWithoutCatnoBindsEveryBoxBut45)
{
    Store store(px::deliveredFieldCount);
    store.load(0);
    for (int i = 0; i < 46; ++i) {
        if (!store.box(i))
            continue;
        // Box number and field position are the same number, so the expected binding is i itself.
        EXPECT_EQ(store.panel->boundField(i), i == px::Catno ? -1 : i) << i;
    }
    EXPECT_EQ(store.box(px::FicFamille)->text(), QStringLiteral("FAMA01"));
    EXPECT_EQ(store.panel->cmbDepart()->currentText(), QStringLiteral("Freins"));

    // The last field still edits and saves.
    store.type(px::FicFamille, QStringLiteral("famx"));
    store.prompter.script.expectMessage(Answer::Yes);
    EXPECT_TRUE(store.window->SauveChange(store.window->model().lngChange()));
    EXPECT_EQ(store.onDisk(0)[px::FicFamille], dbase::Value(QStringLiteral("FAMX")));
}

TEST(ConfigPanel, KeysTypedIntoTheBoxes)
{
    Store store;
    store.load(0);

    // One, comma, five into a percentage box leaves 15.
    store.box(px::Pct2)->setFocus();
    // PCT2 is blank in the fixture, unlike the supplier box further down, where the focus does
    // select a text.
    EXPECT_TRUE(store.box(px::Pct2)->selectedText().isEmpty()) << "an empty box has nothing to select";
    // The comma is dropped and the digits on either side close up, which gives 15 and not 1.5.
    QTest::keyClicks(store.box(px::Pct2), QStringLiteral("1,5"));
    EXPECT_EQ(store.box(px::Pct2)->text(), QStringLiteral("15"));

    // The group code holds four characters: a fifth is refused even with all four selected;
    // Backspace still works.
    store.type(px::CodeGro, QStringLiteral("\bxyzwv"));
    EXPECT_EQ(store.box(px::CodeGro)->text(), QStringLiteral("XYZW"));
    store.box(px::CodeGro)->selectAll();
    // The limit counts the whole text, selected or not: with 4 characters present Q is refused,
    // although it would replace them.
    QTest::keyClick(store.box(px::CodeGro), Qt::Key_Q);
    EXPECT_EQ(store.box(px::CodeGro)->text(), QStringLiteral("XYZW"));
    QTest::keyClick(store.box(px::CodeGro), Qt::Key_Backspace);
    EXPECT_TRUE(store.box(px::CodeGro)->text().isEmpty()) << "Backspace removes the selection";

    // Letters are upper-cased, accents included.
    store.box(px::Fournis)->setFocus();
    EXPECT_EQ(store.box(px::Fournis)->selectedText(), QStringLiteral("ACIER"))
        << "the focus selects the text";
    // End drops the selection, so the next letters are added to ACIER instead of replacing it.
    QTest::keyClick(store.box(px::Fournis), Qt::Key_End);
    // Sends the character together with its key code, so that the key handler receives é as text
    // and can turn it into É.
    QTest::sendKeyEvent(
        QTest::Click, store.box(px::Fournis), Qt::Key_Eacute, QStringLiteral("é"), Qt::NoModifier);
    QTest::keyClicks(store.box(px::Fournis), QStringLiteral("s"));
    EXPECT_EQ(store.box(px::Fournis)->text(), QStringLiteral("ACIERÉS"));

    // Enter moves on to the next control and types nothing.
    QTest::keyClick(store.box(px::Fournis), Qt::Key_Return);
    EXPECT_EQ(store.box(px::Fournis)->text(), QStringLiteral("ACIERÉS"));
    EXPECT_EQ(QApplication::focusWidget(), store.panel->cmbDepart());
    // An empty text types nothing and just moves the focus into the box. Its content is then
    // selected, so a character typed by Enter would wipe out 12.50.
    store.type(px::Pct1, QString());
    QTest::keyClick(store.box(px::Pct1), Qt::Key_Enter);
    EXPECT_EQ(QApplication::focusWidget(), store.box(px::Pct2));
    EXPECT_EQ(store.box(px::Pct1)->text(), QStringLiteral("12.50"));
}

TEST(ConfigPanel, TheClerksChangesMarkTheEdit)
{
    Store store;
    store.load(0);

    // A box: the edit is marked, the list is activated, and the text reaches its field.
    ASSERT_TRUE(store.prix().setValue(px::Utiliser, false));
    ASSERT_TRUE(store.prix().update());
    store.type(px::subGroupPosition(2), QStringLiteral("k9"));
    EXPECT_EQ(store.window->model().lngChange(), 1);
    EXPECT_TRUE(store.panel->dataChanged(px::subGroupPosition(2)));
    EXPECT_EQ(store.prix().value(px::Utiliser), dbase::Value(true));
    // Read from the shared recordset: the typed text reaches its field at once, before anything is
    // saved.
    EXPECT_EQ(store.prix().value(px::subGroupPosition(2)), dbase::Value(QStringLiteral("K9")));

    struct Change
    {
        const char *why;
        std::function<void(Store &)> act;
        int field;
        dbase::Value value;
    };
    // The changes run one after another on the same store. The fixture ticks CHDESC1 and not
    // CHDESC2, so the first two clicks turn one on and the other off.
    const Change changes[] = {
        { "an update choice ticked", [](Store &s) { QTest::mouseClick(s.panel->chkCH(1), Qt::LeftButton); },
            px::ChDesc2, dbase::Value(true) },
        { "an update choice cleared", [](Store &s) { QTest::mouseClick(s.panel->chkCH(0), Qt::LeftButton); },
            px::ChDesc1, dbase::Value(false) },
        { "another department chosen",
            [](Store &s) {
                s.panel->cmbDepart()->setFocus();
                QTest::keyClick(s.panel->cmbDepart(), Qt::Key_Down);
            },
            px::Departem, dbase::Value(QStringLiteral("M")) },
    };
    for (const Change &c : changes) {
        SCOPED_TRACE(c.why);
        // Set back to 0 each time, so that the 1 expected below comes from this change and not
        // from the one before.
        store.window->model().setLngChange(0);
        c.act(store);
        EXPECT_EQ(store.window->model().lngChange(), 1);
        EXPECT_EQ(store.prix().value(c.field), c.value);
    }
}

// A click on an option does not write the level; leaving the option does, and then only if the
// level differs from the stored one. The test moves the focus to another box to trigger this.
TEST(ConfigPanel, TheCostLevelIsWrittenWhenTheFocusLeavesItsOption)
{
    Store store;
    store.load(0); // level 2: optDe(1)
    QRadioButton *stored = store.panel->optDe(1);
    QRadioButton *other = store.panel->optDe(2);

    QTest::mouseClick(stored, Qt::LeftButton);
    store.box(px::CoutPct)->setFocus();
    EXPECT_EQ(store.window->model().lngChange(), 0) << "the stored level changes nothing";
    EXPECT_FALSE(store.prix().editPending());

    QTest::mouseClick(other, Qt::LeftButton);
    EXPECT_TRUE(other->isChecked());
    EXPECT_EQ(store.window->model().lngChange(), 0) << "nothing before the focus leaves";
    store.box(px::CoutPct)->setFocus();
    EXPECT_EQ(store.window->model().lngChange(), 1);
    // The third option stands for level 3, its index 2 plus one.
    EXPECT_EQ(store.prix().value(px::CoutDe), dbase::Value(3));
}

// Answering No has two effects: the pending edit is thrown away, and every list loses its
// selection, in the model as well as in the tree.
TEST(SauveChange, NoRevertsDiscardsAndUnticksEveryList)
{
    Store store;
    // Selects lists 0 and 2 in the table behind the tree. SetupCat and SetupList then rebuild the
    // trees from it, so that there are ticks to lose.
    store.model.gaListes[0][0] = QStringLiteral("A01");
    store.model.gaListes[2][0] = QStringLiteral("C03");
    store.window->SetupCat();
    store.window->SetupList();
    store.load(0);
    const QByteArray before = fileBytes(store.file(QStringLiteral("PRIXLIST.DBF")));

    // Backspace first removes the selected AB, then Z is typed. With the check box and the
    // supplier, three kinds of edit are pending at once.
    store.type(px::CodeGro, QStringLiteral("\bZ"));
    QTest::mouseClick(store.panel->chkCH(2), Qt::LeftButton);
    store.type(px::Fournis, QStringLiteral("x"));
    ASSERT_EQ(store.window->model().lngChange(), 1);

    QString focusedWhileAsked;
    // Records the supplier box while the question is open: the typed X must still be there, since
    // the revert may not start before the answer.
    store.prompter.whileAsked = [&](const QString &) { focusedWhileAsked = store.box(px::Fournis)->text(); };
    store.prompter.script.expectMessage(Answer::No);
    EXPECT_FALSE(store.window->SauveChange(store.window->model().lngChange()));

    EXPECT_EQ(store.prompter.script.texts(),
        QStringList { QStringLiteral("Des changements ont été effectués. Désirez-vous les enregistrer?") });
    EXPECT_EQ(focusedWhileAsked, QStringLiteral("X"));
    EXPECT_EQ(store.window->model().lngChange(), 0);
    EXPECT_FALSE(store.prix().editPending());
    EXPECT_EQ(store.box(px::Fournis)->text(), QStringLiteral("ACIER"));
    EXPECT_EQ(store.box(px::CodeGro)->text(), QStringLiteral("AB"));
    EXPECT_FALSE(store.panel->chkCH(2)->isChecked());
    EXPECT_EQ(fileBytes(store.file(QStringLiteral("PRIXLIST.DBF"))), before);
    // Runs over the spare row too, which was empty from the start.
    for (const auto &row : store.model.gaListes)
        EXPECT_TRUE(row[0].isEmpty());
    for (int position : { 0, 2 })
        EXPECT_FALSE(WorkspaceTree::ticked(store.window->tvwList(0)->nodeByKey(listKey(position))))
            << position;
}

// Makes one edit through each kind of control, answers Yes and reads the record back through a
// separate connection.
TEST(SauveChange, YesWritesThePanelIntoTheTable)
{
    Store store;
    store.load(0);
    store.type(px::Fournis, QStringLiteral("fonte"));
    store.type(px::CodeGro, QStringLiteral("xy"));
    store.type(px::Pct2, QStringLiteral("7.25"));
    store.type(px::subGroupPctPosition(10), QStringLiteral("3"));
    QTest::mouseClick(store.panel->chkCH(2), Qt::LeftButton);
    store.panel->cmbDepart()->setFocus();
    QTest::keyClick(store.panel->cmbDepart(), Qt::Key_End);
    // Choosing the first option means level 1. It is written when the next line moves the focus
    // away.
    QTest::mouseClick(store.panel->optDe(0), Qt::LeftButton);
    store.box(px::FicFamille)->setFocus();
    store.type(px::FicFamille, QStringLiteral("m2")); // still focused when the step runs

    // Both start with the value that must not be found, so the checks below also fail if the
    // callback never runs.
    bool treeEnabled = true;
    Qt::CursorShape pointer = Qt::ArrowCursor;
    store.prompter.whileAsked = [&](const QString &) {
        treeEnabled = store.window->tvwList(0)->isEnabled();
        pointer = store.window->cursor().shape();
    };
    store.prompter.script.expectMessage(Answer::Yes);
    EXPECT_TRUE(store.window->SauveChange(store.window->model().lngChange()));
    EXPECT_FALSE(treeEnabled) << "the visible tree is disabled while the question is up";
    EXPECT_EQ(pointer, Qt::WaitCursor);
    EXPECT_TRUE(store.window->tvwList(0)->isEnabled());
    EXPECT_EQ(store.window->cursor().shape(), Qt::ArrowCursor);
    // The disabled tree is enabled again and receives the focus, so the keyboard goes back to the
    // lists.
    EXPECT_EQ(QApplication::focusWidget(), store.window->tvwList(0));
    EXPECT_EQ(store.window->model().lngChange(), 0);

    const std::vector<dbase::Value> disk = store.onDisk(0);
    // An unreadable table gives an empty vector, so the size has to be right before the fields are
    // indexed.
    ASSERT_EQ(disk.size(), std::size_t(px::fieldCount));
    EXPECT_EQ(disk[px::Fournis], dbase::Value(QStringLiteral("FONTE")));
    EXPECT_EQ(disk[px::CodeGro], dbase::Value(QStringLiteral("XY")));
    EXPECT_EQ(disk[px::Pct2], dbase::Value(7.25));
    EXPECT_EQ(disk[px::subGroupPctPosition(10)], dbase::Value(3));
    EXPECT_EQ(disk[px::ChCout], dbase::Value(true));
    EXPECT_EQ(disk[px::Departem], dbase::Value(QStringLiteral("S")));
    EXPECT_EQ(disk[px::CoutDe], dbase::Value(1));
    EXPECT_EQ(disk[px::FicFamille], dbase::Value(QStringLiteral("M2")));
    EXPECT_EQ(disk[px::Utiliser], dbase::Value(true));
    EXPECT_EQ(store.onDisk(1)[px::Fournis], dbase::Value(QStringLiteral("BOIS"))) << "the other lists stay";
}

// When PASOBLIGER is false, a Yes with an empty group code saves nothing: a second message
// follows, and the edits to the other fields are dropped as well.
TEST(SauveChange, AnEmptyGroupCodeIsRefusedWhereItIsRequired)
{
    struct Case
    {
        const char *why;
        int position;
        bool saved;
    };
    // The positions point into storeLists: 1 is Bravo with false, 2 Charlie with true, 3 Delta
    // without a value. Only an explicit false makes the code required.
    const Case cases[] = {
        { "PASOBLIGER false: string 138, the edit is lost", 1, false },
        { "PASOBLIGER true: the code is optional", 2, true },
        { "PASOBLIGER empty does not make it required", 3, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        Store store;
        store.load(c.position);
        store.box(px::CodeGro)->setFocus();
        // Bravo is the one list of the three that has a code to remove. The supplier typed next
        // gives each case an edit whose fate can be followed.
        store.box(px::CodeGro)->clear();
        store.type(px::Fournis, QStringLiteral("new"));
        store.prompter.script.expectMessage(Answer::Yes);
        // The refusal is a box of its own, so it needs a second scripted answer.
        if (!c.saved)
            store.prompter.script.expectMessage(Answer::Ok);
        EXPECT_EQ(store.window->SauveChange(1), c.saved);

        const auto &asked = store.prompter.script.asked();
        // The number of questions is asserted first because the refusal is read from index 1
        // below.
        ASSERT_EQ(asked.size(), c.saved ? 1u : 2u);
        if (!c.saved) {
            EXPECT_EQ(asked[1].text,
                QStringLiteral("Code de groupe invalide pour cette liste. "
                               "L'opération en cours est annulée."));
            // The message names the list through its title, here the description Bravo.
            EXPECT_EQ(asked[1].title, QString::fromUtf8(storeLists[c.position].desc));
        }
        EXPECT_EQ(store.window->model().lngChange(), 0);
        EXPECT_FALSE(store.prix().editPending());
        const dbase::Value supplier = store.onDisk(c.position)[px::Fournis];
        // For Bravo the old supplier BOIS has to be back; the two saved lists hold NEW,
        // upper-cased while typing.
        EXPECT_EQ(supplier,
            dbase::Value(
                c.saved ? QStringLiteral("NEW") : QString::fromUtf8(storeLists[c.position].fournis)));
        EXPECT_EQ(store.box(px::Fournis)->text(), supplier.toString())
            << "the panel shows what the table holds";
    }
}

// Called with 0, the step still puts the question but returns false for either answer, since there
// is nothing to save. The answers differ in the selection: Yes keeps it and No clears it.
TEST(SauveChange, WithNothingPendingStillAsks)
{
    for (Answer answer : { Answer::Yes, Answer::No }) {
        SCOPED_TRACE(answer == Answer::Yes ? "Yes" : "No");
        Store store;
        store.model.gaListes[1][0] = QStringLiteral("B02");
        store.window->SetupCat();
        store.window->SetupList();
        store.load(1);
        // Taken after the list is loaded, so that the comparison covers the step alone.
        const QByteArray before = fileBytes(store.file(QStringLiteral("PRIXLIST.DBF")));
        store.prompter.script.expectMessage(answer);
        EXPECT_FALSE(store.window->SauveChange(0));
        EXPECT_EQ(store.prompter.script.asked().size(), 1u);
        EXPECT_EQ(fileBytes(store.file(QStringLiteral("PRIXLIST.DBF"))), before);
        EXPECT_EQ(store.model.gaListes[1][0].isEmpty(), answer == Answer::No) << "only No unticks";
        EXPECT_EQ(
            WorkspaceTree::ticked(store.window->tvwList(0)->nodeByKey(listKey(1))), answer == Answer::Yes)
            << "the rebuilt tree shows the selection table";
    }
}

// Unlike a panel edit, this leaves changes on two records at once, and one answer has to decide
// about both.
TEST(SauveChange, ABatchOfActivationsIsWrittenOrDropped)
{
    for (Answer answer : { Answer::Yes, Answer::No }) {
        SCOPED_TRACE(answer == Answer::Yes ? "Yes" : "No");
        Store store;
        // The panel is unbound before the recordset is reopened and moved, so its boxes take no
        // part in the changes.
        store.window->MPSetupConfig(false);
        // With batch locking, changes to several records are held back until the whole batch is
        // written, so moving from list 1 to list 3 does not save the first one.
        ASSERT_TRUE(store.prix().reopen(dbase::LockType::BatchOptimistic));
        for (int position : { 1, 3 }) {
            store.prix().moveFromFirst(position);
            ASSERT_TRUE(store.prix().setValue(px::CodeGro, QStringLiteral("QQ")));
        }
        // Batches are tested with 3, where the clerk's edits in the panel set 1.
        store.window->model().setLngChange(3);
        store.prompter.script.expectMessage(answer);
        EXPECT_EQ(store.window->SauveChange(3), answer == Answer::Yes);
        for (int position : { 1, 3 }) {
            // Read from the file, so QQ can be found there only if the batch was written. After No
            // both lists must be without it.
            const dbase::Value code = store.onDisk(position)[px::CodeGro];
            EXPECT_EQ(code == dbase::Value(QStringLiteral("QQ")), answer == Answer::Yes) << position;
        }
        EXPECT_EQ(store.window->model().lngChange(), 0);
    }
}

// An edit belongs to the record it was typed on. After the move, ZINC must end up in list 0, and
// the list now shown must keep its own supplier.
TEST(SauveChange, AnEditLeftOnAListTheRecordsetMovedFromIsSavedWithIt)
{
    Store store;
    store.load(0);
    store.type(px::Fournis, QStringLiteral("zinc"));
    // The recordset moves on without the step (a tick in a list tree does that).
    store.prix().moveFromFirst(2);
    emit store.window->currentListChanged();
    EXPECT_EQ(store.box(px::Fournis)->text(), QStringLiteral("CUIVRE"));
    EXPECT_FALSE(store.prix().editPending()) << "showing the other list is no edit of it";
    EXPECT_FALSE(store.panel->dataChanged(px::Fournis));

    store.prompter.script.expectMessage(Answer::Yes);
    EXPECT_TRUE(store.window->SauveChange(store.window->model().lngChange()));
    EXPECT_EQ(store.onDisk(0)[px::Fournis], dbase::Value(QStringLiteral("ZINC")));
    EXPECT_EQ(store.onDisk(2)[px::Fournis], dbase::Value(QStringLiteral("CUIVRE")));
}

// One value that does not fit stops the save of the whole record: the supplier typed along with it
// is valid, yet the file stays the same byte for byte.
TEST(SauveChange, AWriteThatFailsIsReportedAndNotTakenForASave)
{
    Store store;
    store.load(0);
    store.type(px::Pct1, QStringLiteral("99999")); // PCT1 holds 6 characters: 99999.00 does not fit
    store.type(px::Fournis, QStringLiteral("x"));
    const QByteArray before = fileBytes(store.file(QStringLiteral("PRIXLIST.DBF")));

    // Two answers are queued: Yes to the question, then Ok for the error report.
    store.prompter.script.expectMessage(Answer::Yes);
    store.prompter.script.expectMessage(Answer::Ok);
    EXPECT_FALSE(store.window->SauveChange(store.window->model().lngChange()));
    const auto &asked = store.prompter.script.asked();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_TRUE(asked[1].text.startsWith(QStringLiteral("ErrSauveChange: "))) << asked[1].text.toStdString();
    EXPECT_EQ(fileBytes(store.file(QStringLiteral("PRIXLIST.DBF"))), before);
    EXPECT_FALSE(store.prix().editPending());
    // After the failure the panel shows the stored value again, and the rejected 99999 is gone.
    EXPECT_EQ(store.box(px::Pct1)->text(), QStringLiteral("12.50"));
    EXPECT_EQ(store.window->model().lngChange(), 0);
}

// Goes through the two ways of leaving an edited list that start the step: loading another list,
// and closing the window.
TEST(SauveChange, TheWindowRunsItBeforeLeavingAnEditedList)
{
    Store store;
    store.load(0);
    store.type(px::Fournis, QStringLiteral("x"));

    // Loading another list asks first; the rebuild then loads the list that was clicked.
    store.prompter.script.expectMessage(Answer::No);
    store.load(1);
    EXPECT_EQ(store.prompter.script.asked().size(), 1u);
    EXPECT_EQ(store.onDisk(0)[px::Fournis], dbase::Value(QStringLiteral("ACIER")));
    EXPECT_EQ(store.box(px::Fournis)->text(), QStringLiteral("BOIS"));

    // Closing asks string 61, then the quit question; staying binds the panel again.
    store.type(px::Fournis, QStringLiteral("y"));
    // Also resets the record of questions, so that the counts and indexes below refer to the
    // closing alone.
    store.prompter.script.clear();
    store.prompter.script.expectMessage(Answer::Yes);
    // No to quitting keeps the window open. The save was a separate question answered with Yes, so
    // Y is in the file all the same.
    store.prompter.script.expectMessage(Answer::No);
    // A true result means that the unload is cancelled.
    EXPECT_TRUE(store.window->Form_QueryUnload()) << "the clerk stays";
    ASSERT_EQ(store.prompter.script.asked().size(), 2u);
    EXPECT_EQ(store.prompter.script.asked()[1].text, QStringLiteral("Désirez-vous quitter Quelvaris?"));
    EXPECT_EQ(store.onDisk(1)[px::Fournis], dbase::Value(QStringLiteral("Y")));
    EXPECT_EQ(store.panel->boundField(px::Fournis), px::Fournis);
}

} // namespace
} // namespace workspace

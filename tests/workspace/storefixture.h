#pragma once

#include <QDate>
#include <QPoint>
#include <QString>
#include <QTemporaryDir>

#include <optional>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace platform {
class Prompter;
}

namespace startup {
struct AppState;
}

namespace storefixture {

// One PRIXLIST record. The recordset orders lists by DESC, so a fixture gives descriptions that sort
// in the order it wants the positions in.
struct List
{
    QString desc {};
    QString fichier {};
    std::optional<bool> utiliser {}; // nullopt: the field is empty
    QDate dateEff {}; // invalid: empty
    QDate dateStk {};
    QString codeGro {};
    QString ficFamille {};
    QString catno {};
    std::optional<int> coutDe = 2; // nullopt: empty
};

// One CATALIST record, without categories.
struct Catalogue
{
    QString fichier {};
    QString desc {};
    std::optional<bool> utiliser {};
    QDate dateEff {};
    QDate dateStk {};
};

// A working directory holding PRIXLIST (the current 46-column layout) and CATALIST written from the
// records given, and the shared state's connection and recordsets opened over it. Used by the tests,
// the benchmark and the screenshots of the main window.
class Store
{
public:
    Store();
    // Writes both tables; false with a reason when a table cannot be written.
    bool write(const std::vector<List> &lists, const std::vector<Catalogue> &catalogues, QString *error);
    // Opens gcnListes, grsPrixList, grsPrixCodes, grsCataList and grsCataFichiers of `state`.
    bool open(startup::AppState &state, QString *error);
    // Both: writes the tables, then opens them.
    bool load(const std::vector<List> &lists, const std::vector<Catalogue> &catalogues,
        startup::AppState &state, QString *error);
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// A store of n lists: activated lists in turn current, to update and to come, every fifth one not
// activated, with `catnoEntries` catalogue codes in each activated list's CATNO, over `catalogues`
// activated catalogues (codes 1 to catalogues), a third of them to update.
void generate(int lists, int catalogues, int catnoEntries, const QDate &today, std::vector<List> *listsOut,
    std::vector<Catalogue> *cataloguesOut);

// The shared state as the main window's tests start it: French, every box asked of `prompter`, a
// contact for the captions, the splitters at their default places.
void setUpState(startup::AppState &state, platform::Prompter &prompter);

// The centre of a node's check box in the tree viewport's coordinates: where the clerk clicks to tick
// or untick the node.
QPoint checkBoxCentre(QTreeWidget *tree, QTreeWidgetItem *item);

} // namespace storefixture

/*
 * Links a price list to a category of a catalogue, or takes it out of its catalogue. The link is
 * held on both sides: a list's CATNO names its catalogues, and a catalogue's GRLn names the group
 * code used by category n, so each operation updates both recordsets. MenuAssocier picks the
 * operation from the selected tree node and runs it through one Association object. The
 * configuration panel is unbound while records are written and bound again at the end, on failure
 * too. Results carry the first error up to MenuAssocier, which shows it.
 */
#include "workspace/association.h"

#include "dbase/recordset.h"
#include "platform/prompter.h"
#include "startup/pricetables.h"
#include "workspace/actionsupport.h"

#include <array>

namespace workspace {

namespace {

namespace px = startup::prixlist;
namespace cl = startup::catalist;
using actions::fieldText;
using platform::Result;

constexpr int descriptionWidth = 25; // a category's description in the dialog's list

// Returned when an action needs a catalogue node and none is selected.
platform::Error objectNotSet()
{
    return platform::makeError(
        platform::Error::Code::Invalid, QStringLiteral("Object variable or With block variable not set"));
}

// The code of a catalogue node: its key without the leading "C", spaces removed.
QString catalogueCode(const QString &key)
{
    // The key "C  7" gives "7", the form in which FICHIER is searched and CATNO is edited.
    return key.mid(1).remove(QLatin1Char(' '));
}

// GRLn names `code` (a category with no code in use names nothing).
bool categoryUses(const dbase::Recordset &catalogues, int n, const QString &code)
{
    // fieldText reads Null as "", so without the Null test an empty code would match each unused
    // category.
    const dbase::Value grl = catalogues.value(cl::grlField(n));
    return !grl.isNull() && fieldText(grl) == code;
}

// The catalogue record being worked on is current in grsCataList; the lists are walked through
// filters of grsPrixList.
class Association
{
public:
    Association(const ActionData &data, ActionHost &host)
        : m_data(data)
        , m_host(host)
        , lists(data.grsPrixList)
        , catalogues(data.grsCataList)
    {
    }

    Result<void> DissocierListe(const TreeNodeInfo &selected);

    // The dialog: Form_Load (with FillList), OK, Form_Unload.
    Result<void> Form_Load(const std::optional<TreeNodeInfo> &selectedCatalogue);
    void FillList();
    Result<void> OKButton_Click(int line);
    void Form_Unload() { m_host.MPSetupConfig(true); }
    const CatalogView &view() const { return m_view; }

private:
    Result<void> MPDissocie(const QString &strCode);
    Result<void> MPAssocie(const QString &strCode);
    Result<void> findCatalogue(const QString &code);
    void refuseAppend(const QString &reason);

    const ActionData &m_data;
    ActionHost &m_host;
    dbase::Recordset &lists;
    dbase::Recordset &catalogues;

    CatalogView m_view;
    // Code of the catalogue the dialog was opened on; Form_Load sets it, and the later steps find
    // the record and edit CATNO with it.
    QString strFichierCat;
    std::array<QString, cl::categoryCount + 1> astrGR, astrGRD, astrGRL; // 1 to 9
    int lngGroupe = 0; // the category OK acts on
};

// Makes the catalogue the current record, which categoryUses and the writes to GRLn and UTILISER
// depend on.
Result<void> Association::findCatalogue(const QString &code)
{
    if (!actions::findFirst(catalogues, QStringLiteral("[FICHIER] = ?"), { dbase::Value(code) }))
        return actions::noCurrentRecord();
    return {};
}

// Removes the catalogue from the lists sharing the current list's group code, and the code from
// the catalogue's categories. The catalogue comes from the selected leaf's parent, the group and
// file codes from the panel's boxes, which keep their text while unbound. An early return leaves
// the panel unbound and perhaps a filter set; the caller's failure path undoes both.
Result<void> Association::DissocierListe(const TreeNodeInfo &selected)
{
    m_host.MPSetupConfig(false);
    const QString code = catalogueCode(selected.parentKey);
    const QString g = m_host.currentListText(px::CodeGro).trimmed();
    const QString f = m_host.currentListText(px::Fichier).trimmed();

    if (auto found = findCatalogue(code); !found)
        return found;
    // More than one category may hold the code, so the loop does not stop at the first match. The
    // changes wait for the catalogue's update() further down.
    for (int n = 1; n <= cl::categoryCount; ++n) {
        if (categoryUses(catalogues, n, g)) {
            if (auto cleared = catalogues.setValue(cl::grlField(n), dbase::Value()); !cleared)
                return cleared;
        }
    }
    // A group code stands for all activated lists that carry it, and they leave together. Without
    // a code, the file code narrows the work to the one list.
    const auto filtered = g.isEmpty()
        ? actions::setFilter(lists, QStringLiteral("[FICHIER] = ?"), { dbase::Value(f) })
        : actions::setFilter(
            lists, QStringLiteral("[CODEGRO] = ? AND [UTILISER] = True"), { dbase::Value(g) });
    if (!filtered)
        return filtered;
    const int count = lists.recordCount();
    for (lists.moveFirst(); !lists.eof(); lists.moveNext()) {
        const dbase::Value catno = lists.value(px::Catno);
        const QString kept = catno.isNull() ? QString() : startup::catnoRemove(catno.toString(), code);
        if (auto written = lists.setValue(px::Catno, dbase::Value(kept)); !written)
            return written;
        if (auto written = lists.update(); !written)
            return written;
    }
    // As many lists removed as the node had children means the catalogue is left empty. With 3
    // children and 3 lists string 129 asks whether to deactivate it; with 3 children and 2 lists
    // nothing is asked.
    if (selected.parentChildCount == count) {
        const auto answer = m_data.prompter.message(m_data.str(129), QString(),
            platform::Prompter::Buttons::YesNo, platform::Prompter::Icon::Warning);
        if (answer == platform::Prompter::Answer::Yes) {
            if (auto written = catalogues.setValue(cl::utiliserField(), dbase::Value(false)); !written)
                return written;
        }
    }
    // Sends the cleared categories and, after a Yes, the UTILISER flag in one write.
    if (auto written = catalogues.update(); !written)
        return written;
    if (auto again = catalogues.requery(); !again)
        return again;
    // The filter goes first, so that the requery and the tree rebuild see all lists again.
    lists.clearFilter();
    if (auto again = lists.requery(); !again)
        return again;
    if (auto again = m_data.grsPrixCodes.requery(); !again)
        return again;
    m_host.MPSetupConfig(true);
    return {};
}

// Prepares the dialog's view. Without a selected catalogue it fails before the panel is unbound.
Result<void> Association::Form_Load(const std::optional<TreeNodeInfo> &selectedCatalogue)
{
    m_view.caption = m_host.currentListText(px::Desc);
    if (!selectedCatalogue)
        return objectNotSet();
    m_view.lblCat = m_data.str(40) + QLatin1Char(' ') + selectedCatalogue->text;
    strFichierCat = catalogueCode(selectedCatalogue->key);
    FillList();
    m_host.MPSetupConfig(false);
    return {};
}

void Association::FillList()
{
    m_view.lblCatgroupe = m_data.str(71) + QStringLiteral("\n\n") + m_data.str(72);
    m_view.lines.clear();
    // A catalogue that is not found gives an empty list, on which OK does nothing.
    if (!findCatalogue(strFichierCat))
        return;
    for (int n = 1; n <= cl::categoryCount; ++n) {
        const std::size_t at = std::size_t(n);
        astrGR[at] = fieldText(catalogues.value(cl::grField(n)));
        if (astrGR[at].isEmpty())
            continue;
        astrGRD[at] = fieldText(catalogues.value(cl::grdField(n)));
        astrGRL[at] = fieldText(catalogues.value(cl::grlField(n)));
        // A description over 25 characters is reported and its category left out of the list; the
        // remaining categories are still read.
        if (astrGRD[at].size() > descriptionWidth) {
            const QString contact = m_data.gvContact.isEmpty() ? m_data.str(34) : m_data.gvContact;
            m_data.prompter.message(
                QStringLiteral("ErrFillList: 5\nInvalid procedure call or argument\n%1").arg(contact),
                QString(), platform::Prompter::Buttons::Ok);
            continue;
        }
        // The code must stay last, after the final tab: OKButton_Click reads the old code back
        // from there.
        m_view.lines.push_back({ n,
            astrGR[at] + QLatin1Char('\t') + astrGRD[at].leftJustified(descriptionWidth) + QLatin1Char('\t')
                + astrGRL[at].trimmed() });
    }
}

// No line chosen (-1) is a success that changes nothing. Otherwise the new code comes from the
// current list, or from the clerk when the list has none, and replaces the category's old one.
Result<void> Association::OKButton_Click(int line)
{
    if (line < 0 || line >= int(m_view.lines.size()))
        return {};
    const CategoryLine &chosen = m_view.lines[std::size_t(line)];
    lngGroupe = chosen.category;
    const QString old = chosen.text.mid(chosen.text.lastIndexOf(QLatin1Char('\t')) + 1).trimmed();

    QString code = m_host.currentListText(px::CodeGro).trimmed();
    if (code.isEmpty()) {
        const auto typed = m_data.prompter.input(
            QStringLiteral(
                "Veuillez inscrire le code de groupe que vous désirez utiliser. \n(Maximum de 4 caractères)"),
            QString(), QString());
        // A cancelled or empty input falls back to the category's present code, which makes old
        // and new equal and skips the dissociation.
        code = typed && !typed->isEmpty() ? *typed : old;
    }

    // The length check and both steps below work on the current catalogue record, so it is found
    // again after the dialog.
    if (auto found = findCatalogue(strFichierCat); !found)
        return found;
    // A code the category cannot hold is refused before anything is written.
    const int grl = catalogues.fieldIndex(cl::grlField(lngGroupe));
    if (grl >= 0 && code.size() > catalogues.field(grl).length)
        return platform::makeError(platform::Error::Code::Invalid,
            QStringLiteral("The group code \"%1\" is longer than the %2 characters of the category.")
                .arg(code)
                .arg(catalogues.field(grl).length));

    // The old code goes before the new one is written, because MPDissocie empties the very
    // category that MPAssocie fills. Its filter on the lists stays until MPAssocie sets another.
    if (old != code) {
        if (auto dissociated = MPDissocie(old); !dissociated)
            return dissociated;
    }
    return MPAssocie(code);
}

// Takes the catalogue out of the CATNO of each list the filter yields, and empties the chosen
// category. Lists with PASOBLIGER at -1 are included whatever their group code.
Result<void> Association::MPDissocie(const QString &strCode)
{
    if (auto filtered = actions::setFilter(
            lists, QStringLiteral("[CODEGRO] = ? OR [PASOBLIGER] = -1"), { dbase::Value(strCode) });
        !filtered)
        return filtered;
    for (lists.moveFirst(); !lists.eof(); lists.moveNext()) {
        const dbase::Value catno = lists.value(px::Catno);
        if (!catno.isNull()) {
            bool usedElsewhere = false;
            // The catalogue stays in CATNO while another of its categories names the same code. If
            // category 2 is being changed and GRL5 also holds the code, the list still belongs to
            // the catalogue; category 2 itself does not count.
            for (int m = 1; m <= cl::categoryCount; ++m)
                usedElsewhere = usedElsewhere || (m != lngGroupe && categoryUses(catalogues, m, strCode));
            if (!usedElsewhere) {
                if (auto written = lists.setValue(
                        px::Catno, dbase::Value(startup::catnoRemove(catno.toString(), strFichierCat)));
                    !written)
                    return written;
            }
        }
        // The first list of the loop clears the category; the following ones find it Null and skip
        // the write.
        if (!catalogues.value(cl::grlField(lngGroupe)).isNull()) {
            if (auto written = catalogues.setValue(cl::grlField(lngGroupe), dbase::Value()); !written)
                return written;
            if (auto written = catalogues.update(); !written)
                return written;
        }
        if (auto written = lists.update(); !written)
            return written;
    }
    return {};
}

// The argument is the list's description. Both wordings are held here, chosen by the language
// base, not read from the string table.
void Association::refuseAppend(const QString &description)
{
    const bool english = m_data.giLang >= 2000;
    const QString text = english
        ? QStringLiteral("The list \"%1\" cannot be linked to catalogue %2: its catalogues would take more "
                         "than %3 characters.")
        : QStringLiteral("La liste « %1 » ne peut pas être associée au catalogue %2 : ses catalogues "
                         "dépasseraient %3 caractères.");
    m_data.prompter.message(text.arg(description, strFichierCat).arg(startup::catnoMaxLength), QString(),
        platform::Prompter::Buttons::Ok, platform::Prompter::Icon::Warning);
}

// Adds the catalogue to the activated lists that carry the code, or to the current list alone when
// the code is empty. Then it records the code in the chosen category.
Result<void> Association::MPAssocie(const QString &strCode)
{
    const auto filtered = strCode.isEmpty()
        ? actions::setFilter(lists, QStringLiteral("[FICHIER] = ?"),
            { dbase::Value(m_host.currentListText(px::Fichier).trimmed()) })
        : actions::setFilter(
            lists, QStringLiteral("[CODEGRO] = ? AND [UTILISER] = True"), { dbase::Value(strCode) });
    if (!filtered)
        return filtered;
    for (lists.moveFirst(); !lists.eof(); lists.moveNext()) {
        const QString catno = startup::catnoText(lists.value(px::Catno));
        // A list already in the catalogue keeps its CATNO, so linking twice adds no duplicate.
        if (!startup::catnoContains(catno, strFichierCat)) {
            // Nothing is written for a list whose membership text would overflow; the others go on.
            const auto appended = startup::catnoAppend(catno, strFichierCat);
            if (!appended) {
                refuseAppend(fieldText(lists.value(px::Desc)));
            } else {
                if (auto written = lists.setValue(px::Catno, dbase::Value(*appended)); !written)
                    return written;
                if (auto written = lists.update(); !written)
                    return written;
            }
        }
        // Each pass writes the same values. Being inside the loop, they mark the catalogue as used
        // only when the filter matched at least one list.
        if (auto written = catalogues.setValue(cl::grlField(lngGroupe), dbase::Value(strCode)); !written)
            return written;
        if (auto written = catalogues.setValue(cl::utiliserField(), dbase::Value(true)); !written)
            return written;
        if (auto written = catalogues.update(); !written)
            return written;
    }
    // Drops the last filter before rereading, so later readers get the full set of lists.
    lists.clearFilter();
    if (auto again = lists.requery(); !again)
        return again;
    return catalogues.requery();
}

} // namespace

// Dissociates when a list leaf is selected on the activated catalogues' tab, otherwise opens the
// category dialog. The string 127 and 128 messages and the failures before the dialog return
// without rebuilding the trees.
void MenuAssocier(const ActionData &data, ActionHost &host)
{
    // An operation can stop with the panel unbound and a filter on the lists; both are put right
    // here, whatever step failed.
    const auto fail = [&](const platform::Error &error) {
        data.prompter.message(error.message, QString(), platform::Prompter::Buttons::Ok);
        host.MPSetupConfig(true);
        data.grsPrixList.clearFilter();
    };

    // With no node selected the remembered index stays, and the tests against 0 below use it.
    if (const auto listNode = host.selectedListNode())
        host.setLngSelList(listNode->index);
    int c = 0;
    const std::optional<TreeNodeInfo> catNode = host.selectedCatalogueNode(host.intCatTab());
    if (catNode) {
        host.setLngSelCat(catNode->index);
        c = catNode->childCount;
        // Separates an empty catalogue from a list leaf, since neither has children. A leaf gives
        // 0, an empty catalogue 1, and a catalogue with 4 lists 4; only 0 can lead to
        // dissociation.
        if (c == 0 && !catNode->hasParent)
            c = 1;
    }

    Association association(data, host);
    if (c == 0 && host.intCatTab() == 0) {
        if (host.lngSelCat() == 0) {
            data.prompter.message(data.str(127), QString(), platform::Prompter::Buttons::Ok);
            return;
        }
        if (!catNode) {
            fail(objectNotSet());
            return;
        }
        // The leaf may be gone after the rebuild, so the remembered selection moves to its
        // catalogue.
        host.setLngSelCat(catNode->parentIndex);
        if (auto dissociated = association.DissocierListe(*catNode); !dissociated) {
            fail(dissociated.error());
            return;
        }
    } else {
        if (host.lngSelList() == 0) {
            data.prompter.message(data.str(128), QString(), platform::Prompter::Buttons::Ok);
            return;
        }
        if (auto loaded = association.Form_Load(catNode); !loaded) {
            fail(loaded.error());
            return;
        }
        const CatalogChoice choice = host.showFrmCatalog(association.view());
        // Closing the dialog without OK counts as success, and nothing is written.
        const Result<void> done = choice.ok ? association.OKButton_Click(choice.line) : Result<void>();
        // Binds the panel again before any error is shown, whether OK succeeded, failed or was not
        // pressed.
        association.Form_Unload();
        if (!done)
            fail(done.error());
    }
    // Also reached when OK failed, as some records may have been written before the error.
    host.rebuildTrees();
}

} // namespace workspace

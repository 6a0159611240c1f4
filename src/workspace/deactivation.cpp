/*
 * Takes price lists or a catalogue out of use, depending on which tree was last active. The list
 * branch works through the tick table by record position, so the recordset must keep its order
 * until the last ticked list is done; the requeries therefore come after the loop. The catalogue
 * branch changes a single record, after its checks and the clerk's consent. Both write through the
 * shared recordsets, and the trees are rebuilt from them at the end.
 */
#include "workspace/deactivation.h"

#include "dbase/recordset.h"
#include "platform/prompter.h"
#include "startup/pricetables.h"
#include "workspace/actionsupport.h"

namespace workspace {

namespace {

namespace px = startup::prixlist;
namespace cl = startup::catalist;
using actions::fieldText;

// Lives for one MPDesactivate call and keeps only references, so the data and the host must
// outlive it.
class Deactivation
{
public:
    Deactivation(const ActionData &data, ActionHost &host)
        : m_data(data)
        , m_host(host)
        , lists(data.grsPrixList)
        , catalogues(data.grsCataList)
    {
    }

    void listBranch();
    void catalogueBranch();

private:
    void report(const platform::Error &error);
    void reportIf(const platform::Result<void> &result)
    {
        if (!result)
            report(result.error());
    }
    // Takes group code g out of the categories of the catalogues in `catno`.
    void clearCategories(const QString &catno, const QString &g);

    const ActionData &m_data;
    ActionHost &m_host;
    dbase::Recordset &lists;
    dbase::Recordset &catalogues;
};

void Deactivation::report(const platform::Error &error)
{
    // The message ends with the contact text, or with string 34 when none is set.
    const QString contact = m_data.gvContact.isEmpty() ? m_data.str(34) : m_data.gvContact;
    m_data.prompter.message(
        QStringLiteral("errMPDesactivate: %1\n%2").arg(actions::numberAndDescription(error), contact),
        QString(), platform::Prompter::Buttons::Ok);
}

void Deactivation::clearCategories(const QString &catno, const QString &g)
{
    for (const QString &code : startup::catnoCodes(catno)) {
        // A filter that fails costs only this catalogue its cleaning; the remaining codes are
        // still tried.
        if (auto filtered
            = actions::setFilter(catalogues, QStringLiteral("[FICHIER] = ?"), { dbase::Value(code) });
            !filtered) {
            report(filtered.error());
            continue;
        }
        for (catalogues.moveFirst(); !catalogues.eof(); catalogues.moveNext()) {
            for (int n = 1; n <= cl::categoryCount; ++n) {
                // Each category slot is looked at, so a code filed in several slots of one record
                // leaves all of them. Null slots are passed over.
                const dbase::Value grl = catalogues.value(cl::grlField(n));
                if (!grl.isNull() && fieldText(grl) == g)
                    reportIf(catalogues.setValue(cl::grlField(n), dbase::Value()));
            }
            reportIf(catalogues.update());
        }
    }
}

void Deactivation::listBranch()
{
    SelectionTable &gaListes = m_data.gaListes;
    for (int i = 0; i < int(gaListes.size()); ++i) {
        // Entry i belongs to the record i places after the first; an empty name means that list is
        // not ticked.
        const QString fichier = gaListes[std::size_t(i)][0];
        if (fichier.isEmpty())
            continue;
        lists.moveFromFirst(i);
        const QString g = fieldText(lists.value(px::CodeGro));
        // Judged now: lists deactivated earlier in this run no longer count. Only a list that is
        // itself activated can be the last activated list of its code; a ticked list that is not
        // activated leaves the categories of the lists still filed under them alone.
        const bool activated = lists.value(px::Utiliser).toBool();
        if (!g.isEmpty() && activated) {
            // The current list is still activated in the table, so it counts itself and 1 means no
            // other is left. With two ticked lists of one code, the first finds 2 and leaves the
            // categories alone, the second finds 1 and clears them.
            const auto filtered = actions::setFilter(
                lists, QStringLiteral("[UTILISER] = True AND [CODEGRO] = ?"), { dbase::Value(g) });
            if (!filtered)
                report(filtered.error());
            else if (lists.recordCount() == 1)
                clearCategories(startup::catnoText(lists.value(px::Catno)), g);
        }
        // The filter hides other records and moves the current one, so it is removed and the list
        // is found again by name before anything is written.
        lists.clearFilter();
        const bool found
            = actions::findFirst(lists, QStringLiteral("[FICHIER] = ?"), { dbase::Value(fichier) });
        // The tick goes even when the list is not found, so a later run does not meet it again.
        gaListes[std::size_t(i)][0].clear();
        if (!found) {
            report(actions::noCurrentRecord());
        } else {
            reportIf(lists.setValue(px::Utiliser, dbase::Value(false)));
            reportIf(lists.setValue(px::Catno, dbase::Value(QString())));
            reportIf(lists.update());
        }
        // clearCategories leaves its last filter on the catalogues; the next list must start from
        // all of them.
        catalogues.clearFilter();
    }
    reportIf(catalogues.requery());
    reportIf(lists.requery());
    reportIf(m_data.grsPrixCodes.requery());
}

void Deactivation::catalogueBranch()
{
    const std::optional<TreeNodeInfo> node = m_host.selectedCatalogueNode(0);
    if (!node) {
        report(platform::makeError(platform::Error::Code::Invalid,
            QStringLiteral("Object variable or With block variable not set")));
        return;
    }
    // Only a top-level node without children passes: a list leaf has a parent, and a catalogue
    // still holding lists has children.
    if (node->childCount != 0 || node->hasParent) {
        m_data.prompter.message(
            m_data.str(139), QString(), platform::Prompter::Buttons::Ok, platform::Prompter::Icon::Critical);
        return;
    }
    const auto answer = m_data.prompter.message(
        m_data.str(129), QString(), platform::Prompter::Buttons::YesNo, platform::Prompter::Icon::Warning);
    if (answer != platform::Prompter::Answer::Yes)
        return;
    // The code is the end of the node's key without its blanks: a key ending in " 12" gives 12.
    const QString code = node->key.right(3).remove(QLatin1Char(' '));
    if (!actions::findFirst(catalogues, QStringLiteral("[FICHIER] = ?"), { dbase::Value(code) })) {
        report(actions::noCurrentRecord());
        return;
    }
    reportIf(catalogues.setValue(cl::utiliserField(), dbase::Value(false)));
    reportIf(catalogues.update());
}

} // namespace

void MPDesactivate(const ActionData &data, ActionHost &host)
{
    Deactivation deactivation(data, host);
    const QString tree = host.strActiveTree();
    if (tree == QLatin1String("tvwList"))
        deactivation.listBranch();
    else if (host.intCatTab() == 0 && tree == QLatin1String("tvwCat"))
        deactivation.catalogueBranch();
    host.rebuildTrees();
}

} // namespace workspace

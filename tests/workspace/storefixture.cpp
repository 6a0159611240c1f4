/*
 * Builds a small price-list database in a temporary directory and opens it as the shared state the
 * main window reads. Plain record structs become rows of two DBF tables, with empty strings,
 * absent optionals and invalid dates turned into null values. The tables are then opened through
 * one connection as four recordsets, which are moved into the state. Writing has to come before
 * opening, and load chains the two in that order. A failing step returns false and copies its
 * message out when an error pointer was given. The free functions fill in default state, find a
 * check box to click and generate large record sets.
 */
#include "storefixture.h"

#include "catalistfields.h"
#include "dbase/connection.h"
#include "dbase/table.h"
#include "startup/appstate.h"
#include "startup/pricetables.h"

#include <QDir>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeWidget>

namespace storefixture {

namespace {

namespace px = startup::prixlist;
namespace cl = startup::catalist;

// The usual layout, with room for the long matrix names of the window's pictures.
std::vector<dbase::FieldInfo> priceListLayout()
{
    std::vector<dbase::FieldInfo> fields = px::usualFields();
    fields[px::FicFamille].length = 20;
    return fields;
}

dbase::Value textOrNull(const QString &text)
{
    return text.isEmpty() ? dbase::Value() : dbase::Value(text);
}

dbase::Value dateOrNull(const QDate &date)
{
    return date.isValid() ? dbase::Value(date) : dbase::Value();
}

bool save(dbase::TableBuilder &builder, const QString &path, QString *error)
{
    // Replacing lets the same store be written again, as a test does when it loads several times
    // in a loop.
    auto saved = builder.save(path, { .replace = true });
    if (!saved && error)
        *error = saved.error().message;
    return bool(saved);
}

} // namespace

Store::Store() = default;

bool Store::write(const std::vector<List> &lists, const std::vector<Catalogue> &catalogues, QString *error)
{
    auto prix = dbase::TableBuilder::create(priceListLayout());
    if (!prix) {
        if (error)
            *error = prix.error().message;
        return false;
    }
    for (const List &list : lists) {
        // The row starts as one default value per column, so the columns not assigned below are
        // stored as null.
        std::vector<dbase::Value> row(std::size_t(px::fieldCount));
        row[px::Utiliser] = list.utiliser ? dbase::Value(*list.utiliser) : dbase::Value();
        row[px::Desc] = textOrNull(list.desc);
        row[px::Fichier] = textOrNull(list.fichier);
        row[px::DateEff] = dateOrNull(list.dateEff);
        row[px::DateStk] = dateOrNull(list.dateStk);
        row[px::CodeGro] = textOrNull(list.codeGro);
        row[px::CoutDe] = list.coutDe ? dbase::Value(*list.coutDe) : dbase::Value();
        row[px::Fournis] = dbase::Value(QStringLiteral("Fournisseur"));
        row[px::FicFamille] = textOrNull(list.ficFamille);
        row[px::Catno] = textOrNull(list.catno);
        if (auto added = prix->addRow(row); !added) {
            if (error)
                *error = added.error().message;
            return false;
        }
    }
    if (!save(*prix, QDir(m_dir.path()).filePath(QStringLiteral("PRIXLIST.DBF")), error))
        return false;

    const std::vector<dbase::FieldInfo> catalogueFields = testsupport::catalistFields(25);
    auto cata = dbase::TableBuilder::create(catalogueFields);
    if (!cata) {
        if (error)
            *error = cata.error().message;
        return false;
    }
    for (const Catalogue &c : catalogues) {
        std::vector<dbase::Value> row = { textOrNull(c.fichier), textOrNull(c.desc),
            c.utiliser ? dbase::Value(*c.utiliser) : dbase::Value(), dateOrNull(c.dateEff),
            dateOrNull(c.dateStk) };
        // The five values above follow the layout's column order. The resize pads the row with
        // null values to the full column count.
        row.resize(catalogueFields.size());
        if (auto added = cata->addRow(row); !added) {
            if (error)
                *error = added.error().message;
            return false;
        }
    }
    return save(*cata, QDir(m_dir.path()).filePath(QStringLiteral("CATALIST.DBF")), error);
}

bool Store::open(startup::AppState &state, QString *error)
{
    const auto fail = [error](const platform::Error &e) {
        if (error)
            *error = e.message;
        return false;
    };
    auto connection = dbase::Connection::open(m_dir.path());
    if (!connection)
        return fail(connection.error());
    // The connection goes into the state first because openInto queries through it. It stays there
    // even when a later query fails.
    state.gcnListes = std::move(*connection);
    const auto openInto = [&](std::unique_ptr<dbase::Recordset> &target, const char *sql) {
        auto rs = state.gcnListes->openRecordset(QString::fromLatin1(sql));
        if (!rs)
            return fail(rs.error());
        target = std::move(*rs);
        return true;
    };
    // The chain stops at the first query that fails, leaving the recordsets opened before it in
    // the state.
    return openInto(state.grsPrixList, "SELECT * FROM PRIXLIST ORDER BY [DESC]")
        && openInto(state.grsPrixCodes, "SELECT FICHIER, CODEGRO FROM PRIXLIST")
        && openInto(state.grsCataList, "SELECT * FROM CATALIST ORDER BY [DESC]")
        && openInto(state.grsCataFichiers, "SELECT FICHIER FROM CATALIST");
}

bool Store::load(const std::vector<List> &lists, const std::vector<Catalogue> &catalogues,
    startup::AppState &state, QString *error)
{
    return write(lists, catalogues, error) && open(state, error);
}

void setUpState(startup::AppState &state, platform::Prompter &prompter)
{
    state.giLang = 1000;
    // The state keeps a bare pointer, so the prompter has to outlive its use through the state.
    state.prompter = &prompter;
    state.gvContact = QStringLiteral("contact");
    state.gsngWidth = 0.56f;
    state.gsngHeight = 0.37f;
}

QPoint checkBoxCentre(QTreeWidget *tree, QTreeWidgetItem *item)
{
    QStyleOptionViewItem option;
    option.initFrom(tree->viewport());
    option.rect = tree->visualItemRect(item);
    // The style computes the indicator's place from this option, so it has to describe what the
    // item draws: a check box, a text and, when column 0 has one, an icon of the tree's size.
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = item->text(0);
    option.font = tree->font();
    if (!item->icon(0).isNull()) {
        option.features |= QStyleOptionViewItem::HasDecoration;
        option.decorationSize = tree->iconSize();
    }
    return tree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, tree).center();
}

void generate(int lists, int catalogues, int catnoEntries, const QDate &today, std::vector<List> *listsOut,
    std::vector<Catalogue> *cataloguesOut)
{
    listsOut->clear();
    cataloguesOut->clear();
    for (int c = 1; c <= catalogues; ++c) {
        Catalogue cat;
        cat.fichier = QString::number(c);
        cat.desc = QStringLiteral("Catalogue %1").arg(c, 3, 10, QLatin1Char('0'));
        cat.utiliser = true;
        cat.dateEff = today.addDays(-30);
        // Catalogues 3, 6, 9 and so on get a DATESTK 30 days older than their DATEEFF, the others
        // equal dates.
        cat.dateStk = c % 3 == 0 ? today.addDays(-60) : cat.dateEff;
        cataloguesOut->push_back(cat);
    }
    for (int i = 0; i < lists; ++i) {
        List list;
        list.desc = QStringLiteral("Liste %1").arg(i, 5, 10, QLatin1Char('0'));
        // File codes repeat after 1000 lists: list 1000 gets "000" again, like list 0.
        list.fichier = QString::number(i % 1000).rightJustified(3, QLatin1Char('0'));
        list.codeGro = QStringLiteral("G%1").arg(i % 97);
        list.ficFamille = QStringLiteral("MAT%1").arg(i % 13);
        // Lists 4, 9, 14 and so on keep empty dates and an empty CATNO.
        if (i % 5 == 4) {
            list.utiliser = false;
        } else {
            list.utiliser = true;
            // The remainder by 3 picks the state: 0 gives equal past dates, 1 an older DATESTK, 2
            // a DATEEFF ten days ahead.
            list.dateEff = today.addDays(i % 3 == 2 ? 10 : -20);
            list.dateStk = i % 3 == 1 ? today.addDays(-40) : list.dateEff;
            // The step of 37 spreads the codes: list 0 with 3 entries over 10 catalogues gets
            // "1;8;5;". The test on catalogues keeps the remainder from dividing by zero.
            for (int e = 0; e < catnoEntries && catalogues > 0; ++e)
                list.catno += QString::number((i + e * 37) % catalogues + 1) + QLatin1Char(';');
        }
        listsOut->push_back(list);
    }
}

} // namespace storefixture

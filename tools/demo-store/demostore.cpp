/*
 * Writes a sample store into an empty folder: program tables and a parts file, price lists and
 * catalogues, bulletins, and two marker files. build() checks the options first, then runs a
 * writer each for PRG, QDQD and QDINFO; a writer stops at its first failure and build() passes
 * that error on. Price lists and catalogues draw from one Random made from the seed, so the order
 * of the draws is part of the result, while Summary gathers the counts on the way. convert() is a
 * separate second step that opens such a tree as drive C: and runs the startup conversion on it.
 */
#include "demostore.h"

#include "dbase/table.h"
#include "parts/stockfile.h"
#include "parts/stockindex.h"
#include "platform/drivemap.h"
#include "platform/prompter.h"
#include "platform/settingsstore.h"
#include "resources/hiddenstrings.h"
#include "startup/appstate.h"
#include "startup/convert.h"
#include "startup/cregsettings.h"
#include "startup/moddata.h"
#include "startup/pricetables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <QTemporaryDir>

#include <iterator>
#include <random>
#include <vector>

namespace demostore {

namespace {

using dbase::FieldInfo;
using dbase::Value;
using platform::Error;
using platform::Result;

// Decodes UTF-8, whatever the name says: the literals here hold accented letters, which a Latin-1
// decoding would turn into two wrong characters each. The plain codes (groups, file codes,
// departments) are ASCII and go through fromLatin1 instead.
QString latin(const char *text)
{
    return QString::fromUtf8(text);
}

// Invented names. None of them is meant to be a real company or brand.

// Brands of the price lists, with the three letters their file codes begin with.
struct Brand
{
    const char *name;
    // Joined with a running number to make a list's FICHIER, such as "VAR100". Keep it to plain
    // letters: the companion program refuses a file code holding anything but letters, digits, "-"
    // and "_".
    const char *code;
};
// Price lists draw from this table at random, but catalogues step through it by position, so
// inserting or reordering rows changes the brand in their titles.
constexpr Brand brands[] = {
    { "Varnelle", "VAR" },
    { "Kervanel", "KER" },
    { "Tessandre", "TES" },
    { "Brisquel", "BRI" },
    { "Ondrassin", "OND" },
    { "Malvéo", "MAL" },
    { "Pelletra", "PEL" },
    { "Roussard", "ROU" },
    { "Quimbel", "QUI" },
    { "Fardel", "FAR" },
    { "Zéphirand", "ZEP" },
    { "Galvirane", "GAL" },
    { "Hurtaval", "HUR" },
    { "Lustravel", "LUS" },
    { "Norvelle", "NOR" },
    { "Ostrane", "OST" },
    { "Dravelin", "DRA" },
    { "Sorbelin", "SOR" },
    { "Valtroy", "VAL" },
    { "Corbeline", "COR" },
    { "Trémalt", "TRE" },
    { "Audrevin", "AUD" },
    { "Ferlanche", "FER" },
    { "Mirvaudel", "MIR" },
    { "Belcastre", "BEL" },
    { "Jorvalle", "JOR" },
    { "Kestrande", "KES" },
    { "Limoret", "LIM" },
    { "Pontbriel", "PON" },
    { "Ravenault", "RAV" },
    { "Soubrenne", "SOU" },
    { "Talvéric", "TAL" },
    { "Ulvarie", "ULV" },
    { "Virelande", "VIR" },
    { "Wendrac", "WEN" },
    { "Yvrandel", "YVR" },
    { "Arquemont", "ARQ" },
    { "Bastrelle", "BAS" },
    { "Cendrale", "CEN" },
    { "Duvrenelle", "DUV" },
};

// Suppliers who send the lists (at most 25 characters).
constexpr const char *suppliers[] = {
    "Distributions Marvelle",
    "Pièces Orlandeau inc.",
    "Groupe Tessandre",
    "Entrepôt Valcourbe",
    "Équipements Brisonne",
    "Fournitures Latrelle",
    "Accessoires Dumarest",
    "Industries Corvallin",
    "Pièces Saint-Ormand",
    "Distribution Beaupréval",
    "Entreprises Grandmesnil",
    "Autopièces Lacombière",
    "Centre Rivebelle",
    "Grossiste Mont-Arbrel",
    "Importations Verdalie",
    "Dépôt Sainte-Véranne",
    "Atelier Fontanelle",
    "Les Pièces Chardonnel",
    "Service Routier Brévent",
    "Distributions Aubrelac",
};

// Product lines of a parts store, with the group code their lists carry (at most 4 characters) and
// their department. The program loads only the first 13 rows of DEPART, so a list names one of
// departments 01 to 13: any other would leave the question box's department empty.
struct Line
{
    // Shares 34 characters with the brand and " - " in a list's description. The 24 characters of
    // "Démarreurs, alternateurs" leave 7 for the brand, so a longer name here would leave few
    // brands, or none, that fit.
    const char *name;
    // Ties the tables together: it begins the numbers of the stock parts, fills the group fields
    // of a price list, and is what the catalogue themes refer to.
    const char *group;
    const char *department; // CODEP
};
// Several rows may share a group code. Lists pick a row, not a group, so FREI with two rows comes
// up twice as often as BATT with one.
constexpr Line lines[] = {
    { "Freins et disques", "FREI", "01" },
    { "Plaquettes de frein", "FREI", "01" },
    { "Filtres à huile", "FILT", "02" },
    { "Filtres à air", "FILT", "02" },
    { "Batteries", "BATT", "03" },
    { "Amortisseurs", "AMOR", "01" },
    { "Échappement", "ECHA", "04" },
    { "Silencieux", "ECHA", "04" },
    { "Courroies et boyaux", "COUR", "02" },
    { "Bougies d'allumage", "ALLU", "03" },
    { "Essuie-glaces", "ESSU", "10" },
    { "Éclairage", "ECLA", "03" },
    { "Pneus d'hiver", "PNEU", "06" },
    { "Pneus quatre saisons", "PNEU", "06" },
    { "Huiles et lubrifiants", "HUIL", "07" },
    { "Produits chimiques", "CHIM", "08" },
    { "Outillage", "OUTI", "09" },
    { "Carrosserie", "CARR", "05" },
    { "Radiateurs", "RADI", "12" },
    { "Climatisation", "CLIM", "11" },
    { "Démarreurs, alternateurs", "ELEC", "03" },
    { "Joints et garnitures", "JOIN", "02" },
    { "Suspension avant", "SUSP", "01" },
    { "Direction", "DIRE", "01" },
    { "Embrayages", "EMBR", "13" },
    { "Roulements de roue", "ROUL", "06" },
    { "Pompes à eau", "POMP", "12" },
    { "Antigel et lave-glace", "ANTI", "08" },
    { "Accessoires d'hiver", "HIVE", "10" },
    { "Attelages et remorquage", "REMO", "10" },
    { "Peinture et finition", "PEIN", "05" },
    { "Pièces de VTT", "VTT", "10" },
};

// The position gives the code: index 0 becomes "01", index 12 "13". The product lines name
// departments by that code, so reordering these rows would file brakes or clutches under the wrong
// description.
constexpr const char *departments[20] = {
    "Freins et suspension",
    "Moteur",
    "Électricité",
    "Échappement",
    "Carrosserie",
    "Pneus et roues",
    "Huiles",
    "Produits chimiques",
    "Outillage",
    "Accessoires",
    "Climatisation",
    "Refroidissement",
    "Transmission",
    "Direction",
    "Filtration",
    "Éclairage",
    "Hiver",
    "Véhicules lourds",
    "Agricole",
    "Marine et VTT",
};

// Catalogue themes: a title and the product lines (by group code) it files.
struct Theme
{
    const char *title;
    // The order here is the order of the category columns in the catalogue row, and groups beyond
    // the number of columns are dropped from the end.
    std::vector<const char *> groups;
};
// Catalogue i takes row i modulo the number of themes, so the first twelve catalogues show each
// theme once.
const Theme themes[] = {
    { "Freinage complet", { "FREI", "AMOR", "SUSP" } },
    { "Entretien moteur", { "FILT", "HUIL", "COUR", "ALLU", "JOIN", "POMP" } },
    { "Électricité auto", { "BATT", "ELEC", "ALLU", "ECLA" } },
    { "Saison froide", { "PNEU", "HIVE", "ANTI", "ESSU", "BATT" } },
    { "Échappement et silencieux", { "ECHA" } },
    { "Refroidissement", { "RADI", "POMP", "ANTI", "CLIM" } },
    { "Carrosserie et peinture", { "CARR", "PEIN", "ECLA" } },
    { "Atelier et outillage", { "OUTI", "CHIM" } },
    { "Direction et train avant", { "DIRE", "ROUL", "SUSP", "AMOR" } },
    { "Transmission", { "EMBR", "ROUL", "HUIL" } },
    { "Sport et plein air", { "VTT", "REMO", "HUIL", "BATT" } },
    { "Grand catalogue général", { "FREI", "FILT", "BATT", "ECHA", "ELEC", "SUSP", "PNEU", "HUIL", "CARR" } },
};

// Searches the table from the top and returns a UTF-8 literal, which stays valid for the whole
// run; callers decode it with latin(). Every group used by the themes has a row, so "Divers"
// appears only when a theme gains a code that was not added here. Names must fit the 25 characters
// of the GRD columns.
const char *categoryName(const QString &group)
{
    static const struct
    {
        const char *group;
        const char *name;
    } names[] = {
        { "FREI", "Freins" },
        { "AMOR", "Amortisseurs" },
        { "SUSP", "Suspension" },
        { "FILT", "Filtration" },
        { "HUIL", "Huiles" },
        { "COUR", "Courroies et boyaux" },
        { "ALLU", "Allumage" },
        { "JOIN", "Joints" },
        { "POMP", "Pompes à eau" },
        { "BATT", "Batteries" },
        { "ELEC", "Démarreurs, alternateurs" },
        { "ECLA", "Éclairage" },
        { "PNEU", "Pneus" },
        { "HIVE", "Accessoires d'hiver" },
        { "ANTI", "Antigel, lave-glace" },
        { "ESSU", "Essuie-glaces" },
        { "ECHA", "Échappement" },
        { "RADI", "Radiateurs" },
        { "CLIM", "Climatisation" },
        { "CARR", "Carrosserie" },
        { "PEIN", "Peinture" },
        { "OUTI", "Outillage" },
        { "CHIM", "Produits chimiques" },
        { "DIRE", "Direction" },
        { "ROUL", "Roulements" },
        { "EMBR", "Embrayages" },
        { "VTT", "Pièces de VTT" },
        { "REMO", "Remorquage" },
    };
    for (const auto &entry : names) {
        if (group == QLatin1String(entry.group))
            return entry.name;
    }
    return "Divers";
}

// Advertisers of the bulletins and what they write about.
struct Advertiser
{
    // Its first three letters in capitals become the bulletin's CODE, "Varnelle Freinage" giving
    // "VAR", so two advertisers should not begin alike.
    const char *name;
    // Subjects have to fit 40 characters. Texts use a plain line feed here and get carriage
    // returns when the row is written.
    std::vector<std::pair<const char *, const char *>> bulletins; // subject, text
};
// Read from the last row to the first, so the advertiser at the bottom gets the newest bulletins
// and the lowest numbers.
const Advertiser advertisers[] = {
    { "Varnelle Freinage",
        { { "Nouvelles plaquettes céramiques",
              "Varnelle lance une gamme de plaquettes céramiques pour camionnettes.\n\nMoins de poussière, "
              "moins de bruit, et une usure plus lente que les plaquettes semi-métalliques. Les nouveaux "
              "numéros "
              "commencent par VAR-C et remplacent les anciens numéros VAR-S de la même application." },
            { "Rappel : étriers arrière",
                "Certains étriers arrière livrés entre mars et mai doivent être inspectés.\n\nVérifiez le "
                "numéro de lot "
                "gravé sur le corps de l'étrier; les lots 2210 à 2245 sont échangés sans frais chez votre "
                "distributeur." },
            { "Prix d'automne",
                "La liste de prix d'automne entre en vigueur le premier du mois.\n\nLes disques ventilés "
                "baissent "
                "de 4 %; les plaquettes restent au même prix." } } },
    { "Kervanel Filtration",
        { { "Filtres habitacle au charbon",
              "Les filtres habitacle au charbon actif Kervanel sont maintenant offerts pour la plupart des "
              "véhicules "
              "importés.\n\nIls retiennent les odeurs et le pollen. Présentoir de comptoir gratuit à l'achat "
              "de 48 filtres." },
            { "Tableau de correspondance",
                "Le nouveau tableau de correspondance des filtres à huile est inclus dans le "
                "catalogue.\n\nPlus de "
                "3 000 numéros d'origine y sont reliés aux numéros Kervanel." } } },
    { "Tessandre Électrique",
        { { "Batteries pour départs à froid",
              "Avant les grands froids, rappelez à vos clients de faire vérifier leur batterie.\n\nLes "
              "batteries "
              "Tessandre série Nordique offrent 850 A de démarrage à froid et une garantie de 60 mois." },
            { "Alternateurs reconditionnés",
                "Le programme d'échange des alternateurs reconditionnés est prolongé.\n\nRetournez le noyau "
                "dans "
                "les 30 jours pour obtenir le plein crédit." },
            { "Nouvel entrepôt à Lévisande",
                "Notre nouvel entrepôt dessert la région de l'Est : livraison le lendemain pour toute "
                "commande "
                "passée avant 15 h." } } },
    { "Brisquel Pneus",
        { { "Pneus d'hiver : précommande",
              "La période de précommande des pneus d'hiver est ouverte.\n\nEscompte de 6 % sur toute "
              "commande "
              "reçue avant la fin du mois; livraison en septembre." },
            { "Entreposage saisonnier",
                "Offrez l'entreposage saisonnier à vos clients : sacs, étiquettes et supports sont fournis "
                "par "
                "Brisquel." } } },
    { "Ondrassin Lubrifiants",
        { { "Huiles synthétiques 0W-20",
              "La nouvelle huile synthétique 0W-20 répond aux exigences des moteurs récents.\n\nFormats : "
              "bouteille de 1 L, bidon de 5 L et baril de 205 L." },
            { "Fiches de sécurité",
                "Les fiches de données de sécurité mises à jour sont disponibles sur demande auprès de votre "
                "représentant." } } },
    { "Pelletra Carrosserie",
        { { "Rétroviseurs chauffants",
            "Plus de 200 nouveaux rétroviseurs chauffants s'ajoutent au catalogue de carrosserie.\n\nChaque "
            "rétroviseur est livré avec son miroir et son couvercle à peindre." } } },
    { "Roussard Échappement",
        { { "Silencieux en acier inoxydable",
              "La gamme de silencieux en acier inoxydable est garantie à vie contre la perforation.\n\nLes "
              "numéros commencent par ROU-X." },
            { "Colliers et supports",
                "Un assortiment de 120 colliers et supports en caisse de rangement est offert à prix spécial "
                "ce mois-ci." } } },
    { "Malvéo Outillage",
        { { "Clés dynamométriques",
              "Les clés dynamométriques Malvéo sont étalonnées en usine et livrées avec leur certificat.\n\n"
              "Service d'étalonnage annuel offert." },
            { "Démonstration en magasin",
                "Un démonstrateur visitera les magasins de la région au cours du mois. Communiquez avec "
                "votre "
                "représentant pour réserver une date." } } },
};

Error failure(const QString &message)
{
    return platform::makeError(Error::Code::Failed, message);
}

// Values are matched to fields by position, so each row must follow the order of `fields`. All
// rows are added before save() is called: a refused row ends the function before this file is
// written. An empty list of rows goes straight to save().
Result<void> writeTable(
    const QString &path, std::vector<FieldInfo> fields, const std::vector<std::vector<Value>> &rows)
{
    auto builder = dbase::TableBuilder::create(std::move(fields));
    if (!builder)
        return builder.error();
    for (const auto &row : rows) {
        // The builder is not given the path until save(), so the file name is put before its
        // message here; the error code is kept.
        if (auto added = builder->addRow(row); !added)
            return platform::makeError(added.error().code,
                QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), added.error().message));
    }
    return builder->save(path);
}

Result<void> writeFile(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes to a temporary file and renames it on commit(). When the write comes up
    // short, commit() is not reached and the destructor discards the temporary, so no half-written
    // file appears under the final name.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return platform::makeError(Error::Code::Io, QStringLiteral("cannot write %1").arg(path));
    return {};
}

// Source of the made-up choices. The engine advances with each draw, so adding, removing or moving
// one call changes every value drawn after it, even in later tables.
class Random
{
public:
    explicit Random(quint32 seed)
        : m_engine(seed)
    {
    }
    // Both ends are included, and low must not be above high: between(0, 3) gives 0, 1, 2 or 3.
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_engine); }
    // Draws from 1 to 100, so 0 never succeeds, 100 always does, and 30 succeeds for the draws 1
    // to 30. It takes one draw whatever the percentage.
    bool chance(int percent) { return between(1, 100) <= percent; }
    // The array size comes from the argument's type, so a table can grow or shrink without a count
    // to keep in step. It works on real arrays only, not on pointers or vectors.
    template <typename T, size_t N> const T &pick(const T (&items)[N])
    {
        return items[size_t(between(0, int(N) - 1))];
    }

private:
    std::mt19937 m_engine;
};

// The program folder PRG

Result<void> writeProgramFolder(const QString &prg, const Options &options, Summary &summary)
{
    // Plain text under a program's name: the companion program checks for MENU.EXE in the program
    // directory when it runs in mode 0.
    if (auto written = writeFile(prg + QStringLiteral("/MENU.EXE"), "Store system menu (marker file)\r\n");
        !written)
        return written;

    std::vector<std::vector<Value>> departmentRows;
    // The number is padded to two digits with a zero, so i = 0 gives "01" and i = 19 gives "20",
    // the form the product lines use for their department.
    for (int i = 0; i < 20; ++i)
        departmentRows.push_back({ Value(QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'))),
            Value(latin(departments[i])) });
    if (auto written = writeTable(prg + QStringLiteral("/DEPART.DBF"),
            { { QStringLiteral("CODEP"), 'C', 3, 0 }, { QStringLiteral("DESCR"), 'C', 30, 0 } },
            departmentRows);
        !written)
        return written;

    // Row order matters: the companion program finds the catalogue program's version in row 1 and
    // the accounting program's in row 2, by position and not by PRODUIT.
    if (auto written = writeTable(prg + QStringLiteral("/QDVERS.DBF"),
            { { QStringLiteral("QDVERSION"), 'C', 10, 0 }, { QStringLiteral("PRODUIT"), 'C', 20, 0 } },
            { { Value(QStringLiteral("5.1")), Value(QStringLiteral("Catalogue")) },
                { Value(QStringLiteral("2.0")), Value(QStringLiteral("Comptabilité")) } });
        !written)
        return written;

    // Request parameters of the program updates: P_2 and P_3 for the French edition, P_7 and P_8
    // for the English one.
    std::vector<FieldInfo> appelFields;
    std::vector<Value> appelRow;
    // Entry i goes into field P_(i+1), so "DX52F" at index 1 is P_2 and "VX21A" at index 7 is P_8.
    // The blank entries keep the later ones in their places.
    const char *appel[8] = { "MAG0417", "DX52F", "VX21F", "", "QC", "", "DX52A", "VX21A" };
    for (int i = 0; i < 8; ++i) {
        appelFields.push_back({ QStringLiteral("P_%1").arg(i + 1), 'C', 12, 0 });
        appelRow.push_back(Value(QString::fromLatin1(appel[i])));
    }
    if (auto written = writeTable(prg + QStringLiteral("/QDAPPEL.DBF"), appelFields, { appelRow }); !written)
        return written;

    const QString stock = prg + QStringLiteral("/STOCK.DBF");
    // The parts' numbers begin with the group codes of the store's lists, so that a search from a
    // selected list finds its parts.
    QStringList groupCodes;
    // Keeps the first occurrence of each code in table order. FREI stands on two product lines but
    // is handed on once.
    for (const Line &line : lines) {
        if (!groupCodes.contains(QLatin1String(line.group)))
            groupCodes << QString::fromLatin1(line.group);
    }
    // Takes the seed itself and not the shared Random, so asking for more or fewer parts does not
    // alter the price lists and catalogues. It must come before the index, which is built from
    // this file.
    if (auto generated = parts::generateStockFile(stock, options.parts, options.seed, groupCodes); !generated)
        return generated;
    if (auto indexed = parts::buildStockIndex(stock, prg + QStringLiteral("/STOCK.NTX")); !indexed)
        return indexed;
    // Set only once both the parts file and its index exist.
    summary.parts = options.parts;

    // The companion program is optional; with an empty path the store is built without it.
    if (!options.companionProgram.isEmpty()) {
        // The name comes from the string resources, which build() loads before it calls this
        // function.
        const QString master = prg + QLatin1Char('/') + resources::CustomString(resources::hsCompanion);
        // QFile::copy does not overwrite an existing file. That is no obstacle here, as build()
        // accepts only an empty or absent root.
        if (!QFile::copy(options.companionProgram, master))
            return failure(
                QStringLiteral("cannot copy the companion program %1").arg(options.companionProgram));
        // Adds the right to execute to the permissions the copy already has, so its read and write
        // rights stay as they were.
        QFile::setPermissions(master,
            QFile::permissions(master) | QFileDevice::ExeOwner | QFileDevice::ExeGroup
                | QFileDevice::ExeOther);
    }
    return {};
}

// The working folder QDQD

enum class State { NotActivated, ToCome, ToUpdate, Current };

// The state a list gets: a fixed share of each, in shuffled order.
std::vector<State> listStates(int count, Random &random)
{
    // Shares are dealt by position before shuffling, so the proportions hold exactly instead of on
    // average. For 10 lists the shares are 0, 10 ... 90: three not activated, two to come, two to
    // update and three current.
    std::vector<State> states;
    for (int i = 0; i < count; ++i) {
        const int share = i * 100 / std::max(count, 1);
        states.push_back(share < 30 ? State::NotActivated
                : share < 42        ? State::ToCome
                : share < 65        ? State::ToUpdate
                                    : State::Current);
    }
    // Fisher-Yates shuffle from the back: each place is swapped with one at or before it.
    // Including i itself in the range is what makes every order equally likely.
    for (int i = count - 1; i > 0; --i)
        std::swap(states[size_t(i)], states[size_t(random.between(0, i))]);
    return states;
}

Result<void> writePriceLists(const QString &qdqd, const Options &options, Random &random, Summary &summary)
{
    namespace p = startup::prixlist;
    const QDate today = options.today;
    // Taken before the loop, so the shuffle uses the first draws of the shared Random and a change
    // in listStates() alters every row below.
    const std::vector<State> states = listStates(options.priceLists, random);
    std::vector<std::vector<Value>> rows;
    QStringList usedDescriptions;
    // Raised for every list whatever its brand, which keeps FICHIER unique: "VAR100", then
    // "KER101". With the 1000 lists build() allows it ends at 1099.
    int serial = 100;
    for (int i = 0; i < options.priceLists; ++i) {
        // The trees show 34 characters of a description: a long product line takes a short brand.
        const Line &line = random.pick(lines);
        const Brand *brand = &random.pick(brands);
        QString desc = latin(brand->name) + QStringLiteral(" - ") + latin(line.name);
        // Only the brand is drawn again; the product line stays. After 50 tries without a fit, the
        // text is cut to 34 characters below.
        for (int tries = 0; desc.size() > 34 && tries < 50; ++tries) {
            brand = &random.pick(brands);
            desc = latin(brand->name) + QStringLiteral(" - ") + latin(line.name);
        }
        desc = desc.left(34);
        // A repeated description gets a two-digit number from 10 to 99. Cutting to 30 first leaves
        // room for the blank and the digits, at most 33 characters; list 5 gets " 15".
        if (usedDescriptions.contains(desc))
            desc = desc.left(30).trimmed() + QStringLiteral(" %1").arg(i % 90 + 10);
        usedDescriptions << desc;

        // Starts with a blank value in every delivered field, so a column not set below is written
        // blank.
        std::vector<Value> row(static_cast<size_t>(p::deliveredFieldCount));
        const State state = states[size_t(i)];
        QDate eff, stk;
        // The state is not stored in the table. It has to follow from UTILISER and the two dates,
        // so each case picks values that lead to its state and no other.
        switch (state) {
        // False and blank both stand for a list that is not activated, and both occur so that
        // readers meet each form. The dates do not matter for this state.
        case State::NotActivated:
            row[p::Utiliser] = random.chance(70) ? Value(false) : Value();
            eff = today.addDays(-random.between(0, 400));
            if (random.chance(50))
                stk = eff.addDays(-random.between(0, 200));
            summary.notActivated++;
            break;
        // The effective date starts at tomorrow; today would already make it a list to update. One
        // in five has no date in stock, as if never installed.
        case State::ToCome:
            row[p::Utiliser] = Value(true);
            eff = today.addDays(random.between(1, 75));
            if (random.chance(80))
                stk = today.addDays(-random.between(20, 300));
            summary.toCome++;
            break;
        // The date in stock is blank or at least 30 days older than the effective date. Equal
        // dates would make the list current.
        case State::ToUpdate:
            row[p::Utiliser] = Value(true);
            eff = today.addDays(-random.between(0, 90));
            if (random.chance(65))
                stk = eff.addDays(-random.between(30, 365));
            summary.toUpdate++;
            break;
        case State::Current:
            row[p::Utiliser] = Value(true);
            if (random.chance(5)) {
                stk = today.addDays(-random.between(1, 400)); // no server date: current all the same
            } else {
                // Equal dates mean that the version in effect is the one installed, which is also
                // what the companion program records after an installation.
                eff = today.addDays(-random.between(1, 400));
                stk = eff;
            }
            summary.current++;
            break;
        }
        row[p::Desc] = Value(desc);
        row[p::Fichier] = Value(QString::fromLatin1(brand->code) + QString::number(serial++));
        // A date left unset in the switch is an invalid QDate and is written as a blank field.
        row[p::DateEff] = eff.isValid() ? Value(eff) : Value();
        row[p::DateStk] = stk.isValid() ? Value(stk) : Value();
        const QString group = QString::fromLatin1(line.group);
        // Must be set before PasObliger, which looks at whether it is blank. In that expression
        // the random draw stands first, so it is taken for every row and later values do not
        // depend on the outcome here.
        row[p::CodeGro] = random.chance(88) ? Value(group) : Value();
        // A list without a group code has it optional: the store system would refuse to install it
        // otherwise, and so would a transfer of it.
        row[p::PasObliger] = Value(random.chance(20) || row[p::CodeGro].isNull());
        // Filled even when CodeGro was left blank, so the list's group can still be told.
        row[p::CodeQdx] = Value(group);
        // Three letters plus one keep the variant within four characters: "FREI" gives "FREU" and
        // "VTT" gives "VTTU".
        row[p::CodeUni] = random.chance(50) ? Value(group.left(3) + QLatin1Char('U')) : Value();
        row[p::CodeAck] = random.chance(30) ? Value(group.left(3) + QLatin1Char('A')) : Value();
        row[p::CodeUap] = random.chance(20) ? Value(group.left(3) + QLatin1Char('P')) : Value();
        // Level 0 leaves CoutDe blank, and only level 3 carries a percentage, so CoutPct is never
        // filled without a matching CoutDe.
        const int level = random.between(0, 3);
        row[p::CoutDe] = level ? Value(level) : Value();
        row[p::CoutPct] = level == 3 ? Value(double(random.between(0, 12))) : Value();
        row[p::Pct1] = Value(double(random.between(15, 45)));
        row[p::Pct2] = Value(double(random.between(5, 30)) + (random.chance(30) ? 0.5 : 0.0));
        row[p::Pct3] = random.chance(20) ? Value(double(random.between(1, 10))) : Value();
        row[p::Departem] = Value(QString::fromLatin1(line.department));
        row[p::ChDesc1] = Value(random.chance(60));
        row[p::ChDesc2] = Value(random.chance(30));
        row[p::ChCout] = Value(random.chance(75));
        row[p::Fournis] = Value(latin(random.pick(suppliers)));
        // Six lists in ten have no subgroup. The others fill one to four from the first position
        // on without gaps, since n counts up from 1.
        const int subGroups = random.chance(40) ? random.between(1, 4) : 0;
        for (int n = 1; n <= subGroups; ++n) {
            // The letter follows n: for FREI, n = 1 gives "FREI-A" and n = 4 gives "FREI-D". The
            // percentage goes into the position paired with the same n.
            row[size_t(p::subGroupPosition(n))] = Value(group + QLatin1Char('-') + QChar(u'A' + n - 1));
            row[size_t(p::subGroupPctPosition(n))] = Value(double(random.between(2, 20)));
        }
        row[p::DateMise] = Value(today.addDays(-random.between(0, 30)));
        row[p::PlusDispo] = Value(random.chance(5));
        // Drawn once and used for both fields, so a matrix file such as "MATFREI" is named exactly
        // when the flag is set.
        const bool matrix = random.chance(25);
        row[p::LFamille] = Value(matrix);
        row[p::FicFamille] = matrix ? Value(QStringLiteral("MAT") + group) : Value();
        rows.push_back(std::move(row));
    }
    // PRIXLIST as the store system delivers it: positions 0 to 44, without CATNO.
    return writeTable(qdqd + QStringLiteral("/PRIXLIST.DBF"), p::usualFields(p::deliveredFieldCount), rows);
}

Result<void> writeCatalogues(const QString &qdqd, const Options &options, Random &random, Summary &summary)
{
    // These five fields take positions 0 to 4; the row code below writes by number, so a field
    // added here shifts all category columns. FICHIER has 3 characters, which is why build() stops
    // at 999 catalogues.
    std::vector<FieldInfo> fields = {
        { QStringLiteral("FICHIER"), 'C', 3, 0 },
        { QStringLiteral("DESC"), 'C', 40, 0 },
        { QStringLiteral("UTILISER"), 'L', 1, 0 },
        { QStringLiteral("DATEEFF"), 'D', 8, 0 },
        { QStringLiteral("DATESTK"), 'D', 8, 0 },
    };
    // Each category adds three columns in the order code, description, chosen code. Category n
    // thus begins at 5 + 3 * (n - 1): 5, 6, 7 for the first and 8, 9, 10 for the second.
    for (int n = 1; n <= startup::catalist::categoryCount; ++n) {
        fields.push_back({ QStringLiteral("GR%1").arg(n), 'C', 4, 0 });
        fields.push_back({ QStringLiteral("GRD%1").arg(n), 'C', 25, 0 });
        fields.push_back({ QStringLiteral("GRL%1").arg(n), 'C', 4, 0 });
    }
    std::vector<std::vector<Value>> rows;
    for (int i = 0; i < options.catalogues; ++i) {
        const Theme &theme = themes[size_t(i) % std::size(themes)];
        // Steps by 7 through 40 brands. As the two share no factor, 40 catalogues in a row get 40
        // different brands: index 3, then 10, then 17. No draw is used, so titles are the same for
        // every seed.
        const Brand &brand = brands[size_t(i * 7 + 3) % std::size(brands)];
        std::vector<Value> row(fields.size());
        row[0] = Value(QString::number(i + 1));
        QString desc = latin(theme.title) + QStringLiteral(" ") + latin(brand.name);
        row[1] = Value(desc.left(40));
        const bool activated = random.chance(65);
        row[2] = Value(activated);
        const QDate eff = options.today.addDays(-random.between(0, 200));
        row[3] = Value(eff);
        // About 70 in 100 are up to date with equal dates; the rest divide evenly between an older
        // date in stock and none at all.
        row[4] = random.chance(70)
            ? Value(eff)
            : (random.chance(50) ? Value(eff.addDays(-random.between(30, 180))) : Value());
        // Guards the column positions below: a theme with more groups than the table has
        // categories would otherwise write past the end of the row. Columns beyond `used` stay
        // blank.
        const int used = std::min<int>(int(theme.groups.size()), startup::catalist::categoryCount);
        for (int n = 1; n <= used; ++n) {
            const QString group = QString::fromLatin1(theme.groups[size_t(n - 1)]);
            row[size_t(5 + 3 * (n - 1))] = Value(group);
            row[size_t(6 + 3 * (n - 1))] = Value(latin(categoryName(group)));
            // Most categories wait for the conversion to choose their code; a few already have one.
            row[size_t(7 + 3 * (n - 1))] = random.chance(15) ? Value(group) : Value();
        }
        summary.catalogues++;
        if (activated)
            summary.activatedCatalogues++;
        rows.push_back(std::move(row));
    }
    return writeTable(qdqd + QStringLiteral("/CATALIST.DBF"), fields, rows);
}

// Price lists come before catalogues on the same Random, so a different number of lists also
// changes the dates and activations of the catalogues.
Result<void> writeWorkingFolder(const QString &qdqd, const Options &options, Random &random, Summary &summary)
{
    if (auto written = writePriceLists(qdqd, options, random, summary); !written)
        return written;
    if (auto written = writeCatalogues(qdqd, options, random, summary); !written)
        return written;

    // The edition: PROGRAM of the second row names the English edition, or not.
    const QString edition = options.edition == 2 ? QStringLiteral("Tornbelle - English edition")
                                                 : QStringLiteral("Quelvaris - édition française");
    // The edition must stay in the second row, where it is looked for; the first row describes the
    // store itself.
    if (auto written = writeTable(qdqd + QStringLiteral("/PARAPROG.DBF"),
            { { QStringLiteral("PROGRAM"), 'C', 40, 0 }, { QStringLiteral("VERSION"), 'C', 10, 0 },
                { QStringLiteral("MAGASIN"), 'C', 30, 0 } },
            { { Value(QStringLiteral("Gestion de magasin")), Value(QStringLiteral("5.1")),
                  Value(QStringLiteral("Pièces d'auto Rivebrune")) },
                { Value(edition), Value(QStringLiteral("2004.3")), Value() } });
        !written)
        return written;
    // Written last, so the marker by which the companion program checks a working directory
    // appears only after the tables are in place.
    return writeFile(qdqd + QLatin1Char('/') + resources::CustomString(resources::hsMarkerFile),
        "Store working directory\r\n");
}

// The bulletin folder QDINFO

Result<void> writeBulletins(const QString &qdinfo, const Options &options, Summary &summary)
{
    // Fixes the order in which each row below lists its values. TEXTE is a memo field: its 10
    // characters hold a reference, and the text itself is kept outside the row, so it has no such
    // length limit.
    const std::vector<FieldInfo> fields = {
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
    // Rows are stored newest first; the reader puts them in advertiser order itself.
    std::vector<std::vector<Value>> rows;
    int number = 0;
    for (auto advertiser = std::rbegin(advertisers); advertiser != std::rend(advertisers); ++advertiser) {
        for (const auto &[subject, text] : advertiser->bulletins) {
            // Raised before use, so numbers begin at 1 and the last one is also the count given to
            // the summary.
            ++number;
            // Three days further back per bulletin: number 1 is 3 days old, number 2 is 6. Dates
            // therefore fall as numbers rise, which gives the newest-first order.
            const QDate date = options.today.addDays(-number * 3);
            rows.push_back({ Value(number), Value(latin(advertiser->name)),
                Value(latin(advertiser->name).left(3).toUpper()), Value(date), Value(latin(subject)),
                Value(QStringLiteral("Nouvelles")), Value(QStringLiteral("F")), Value(1),
                Value(QStringLiteral("Service aux marchands")), Value(date.addMonths(6)),
                Value(latin(text).replace(QLatin1Char('\n'), QStringLiteral("\r\n"))) });
        }
    }
    summary.bulletins = number;
    return writeTable(qdinfo + QStringLiteral("/QDINDEX.DBF"), fields, rows);
}

} // namespace

// Checks everything before touching the disk. Later failures remove nothing, so what was written
// stays, and another run on the same root is refused until it is emptied.
Result<Summary> build(const QString &root, const Options &options)
{
    if (options.priceLists < 0 || options.priceLists > 1000)
        return platform::makeError(Error::Code::Invalid, QStringLiteral("between 0 and 1000 price lists"));
    if (options.catalogues < 0 || options.catalogues > 999)
        return platform::makeError(Error::Code::Invalid, QStringLiteral("between 0 and 999 catalogues"));
    if (options.edition != 1 && options.edition != 2)
        return platform::makeError(Error::Code::Invalid, QStringLiteral("the edition is 1 or 2"));
    // Nearly all dates are counted from today, and adding days to an invalid QDate gives another
    // invalid one. The tables would be left with blank dates and the list states would be lost.
    if (!options.today.isValid())
        return platform::makeError(Error::Code::Invalid, QStringLiteral("no date for today"));

    // An absent folder and an existing empty one are both accepted; the check keeps a build from
    // mixing with, or replacing, files already there.
    QDir dir(root);
    if (dir.exists() && !dir.isEmpty())
        return platform::makeError(
            Error::Code::Invalid, QStringLiteral("%1 exists and is not empty").arg(root));
    // mkpath() also creates the root and its parents when they are absent. QDGL gets no files
    // here.
    for (const char *folder : { "PRG", "QDQD", "QDINFO", "QDGL" }) {
        if (!dir.mkpath(QString::fromLatin1(folder)))
            return platform::makeError(
                Error::Code::Io, QStringLiteral("cannot create %1 in %2").arg(QLatin1String(folder), root));
    }
    // Needed before the writers run: the file names of the companion program and of the marker
    // come from these resources.
    resources::loadCustomIndex();
    resources::loadCustomData();

    Summary summary;
    // Only the working folder draws from this. The program folder uses the seed directly and the
    // bulletins use no chance at all, so neither disturbs the lists.
    Random random(options.seed);
    if (auto written = writeProgramFolder(dir.filePath(QStringLiteral("PRG")), options, summary); !written)
        return written.error();
    if (auto written = writeWorkingFolder(dir.filePath(QStringLiteral("QDQD")), options, random, summary);
        !written)
        return written.error();
    if (auto written = writeBulletins(dir.filePath(QStringLiteral("QDINFO")), options, summary); !written)
        return written.error();
    return summary;
}

} // namespace demostore

namespace demostore {

namespace {

// Agrees to every question and keeps each text, so a failure can say what the conversion reported.
class AgreeingPrompter final : public platform::Prompter
{
public:
    // Answers Ok whatever the buttons or icon, so the conversion runs through without anyone at
    // the screen.
    Answer message(const QString &text, const QString &, Buttons, Icon) override
    {
        texts << text;
        return Answer::Ok;
    }
    // Accepts the proposed text, as a user would by confirming at once. The prompt is not kept in
    // `texts`.
    std::optional<QString> input(const QString &, const QString &, const QString &defaultText) override
    {
        return defaultText;
    }
    QStringList texts;
};

} // namespace

// Expects a tree as build() leaves it, with PRG and QDQD under the root, and changes the tables in
// place.
Result<void> convert(const QString &root)
{
    // The conversion gets settings of its own, so the user's are neither read nor changed.
    // Declared first, the folder is destroyed last, after the store that keeps its file in it.
    QTemporaryDir settingsDir;
    if (!settingsDir.isValid())
        return platform::makeError(Error::Code::Io, QStringLiteral("no temporary folder for the settings"));
    AgreeingPrompter prompter;
    platform::DriveMap driveMap;
    // Lets the startup code use its usual DOS paths: with C: mapped to the root, "C:\PRG\" means
    // the PRG folder inside it.
    driveMap.setDrive(QLatin1Char('C'), root);
    platform::SettingsStore settingsStore(settingsDir.filePath(QStringLiteral("settings.ini")));
    startup::CRegSettings settings(settingsStore);
    // Holds plain pointers to the prompter, drive map and settings. These are declared earlier and
    // so outlive it; keep that order.
    startup::AppState state;
    state.prompter = &prompter;
    state.driveMap = &driveMap;
    state.goReg = &settings;
    state.gsDrive = QStringLiteral("C:");
    state.gvRepPrg = QStringLiteral("C:\\PRG\\");
    state.gvRepTravail = QStringLiteral("C:\\QDQD\\");
    state.gvContact = state.str(34);
    // Captures the prompter by reference, so the error carries the messages shown up to the moment
    // of failure, joined by blanks after the reason.
    const auto failed = [&prompter](const QString &what) {
        return platform::makeError(
            Error::Code::Invalid, what + QStringLiteral(": ") + prompter.texts.join(u' '));
    };
    if (!startup::OpenData(state))
        return failed(QStringLiteral("the data could not be opened"));
    startup::ConvertHost host;
    // The result is kept instead of tested at once, so that CloseData() runs after a failed
    // conversion as well as after a good one.
    const bool converted = startup::Convert(state, host, startup::ConvertMode::Normal);
    startup::CloseData(state);
    if (!converted)
        return failed(QStringLiteral("the conversion failed"));
    return {};
}

} // namespace demostore

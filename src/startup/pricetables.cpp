/*
 * Maps price-list column positions to names and types, builds the SQL that copies the table into
 * PRIXTEMP, and reads and edits the catalogue-membership text. The field definitions and the
 * rewrite statement both take their names from fieldName, so they share one column order. Finding,
 * appending, removing and listing codes start from the text without its trailing blanks, and
 * containment and removal share findEntry, so they agree on what a whole entry is. No state is
 * kept here: an edit returns a new text that the caller has to store.
 */
#include "startup/pricetables.h"

#include <array>

namespace startup {

namespace prixlist {

namespace {

// Table order of the columns before the sub-groups (0 to 20) and after them (41 to 45).
constexpr std::array<const char *, 21> leadingNames = {
    "UTILISER",
    "DESC",
    "FICHIER",
    "DATEEFF",
    "DATESTK",
    "CODEGRO",
    "PASOBLIGER",
    "CODEQDX",
    "CODEUNI",
    "CODEACK",
    "CODEUAP",
    "COUTDE",
    "COUTPCT",
    "PCT1",
    "PCT2",
    "PCT3",
    "DEPARTEM",
    "CH_DESC1",
    "CH_DESC2",
    "CH_COUT",
    "FOURNIS",
};
constexpr std::array<const char *, 5> trailingNames
    = { "DATEMISE", "PLUSDISPO", "LFAMILLE", "FICFAMILLE", "CATNO" };
// These checks tie the name arrays to the Position enum: 21 leading names, then 2 * 10 sub-group
// columns reach 41, and 5 trailing names reach 46. A column added on one side only stops the build
// instead of shifting later names.
static_assert(leadingNames.size() == Sgr1);
static_assert(Sgr1 + 2 * subGroupCount == DateMise);
static_assert(DateMise + int(trailingNames.size()) == fieldCount);

// Sub-group columns are settled by parity before the switch: an even offset from Sgr1 is a code,
// an odd one its percentage. The default, an empty definition, is reached only for positions
// outside the layout.
dbase::FieldInfo usualField(int position)
{
    const QString name = fieldName(position);
    if (position >= Sgr1 && position <= Sgr10Pct) {
        const bool percentage = (position - Sgr1) % 2 == 1;
        return percentage ? dbase::FieldInfo { name, 'N', 5, 1 } : dbase::FieldInfo { name, 'C', 9, 0 };
    }
    switch (position) {
    case Utiliser:
    case PasObliger:
    case ChDesc1:
    case ChDesc2:
    case ChCout:
    case PlusDispo:
    case LFamille:
        return { name, 'L', 1, 0 };
    case DateEff:
    case DateStk:
    case DateMise:
        return { name, 'D', 8, 0 };
    case Desc:
        return { name, 'C', 40, 0 };
    case Fichier:
    case FicFamille:
        return { name, 'C', 8, 0 };
    case CodeGro:
    case CodeQdx:
    case CodeUni:
    case CodeAck:
    case CodeUap:
        return { name, 'C', 4, 0 };
    case CoutDe:
        return { name, 'N', 1, 0 };
    case CoutPct:
    case Pct1:
    case Pct2:
    case Pct3:
        return { name, 'N', 6, 2 };
    case Departem:
        return { name, 'C', 3, 0 };
    case Fournis:
        return { name, 'C', 25, 0 };
    case Catno:
        return { name, 'C', catnoMaxLength, 0 };
    default:
        return {};
    }
}

} // namespace

QString fieldName(int position)
{
    if (position < 0 || position >= fieldCount)
        return {};
    if (position < Sgr1)
        return QLatin1String(leadingNames[size_t(position)]);
    if (position >= DateMise)
        return QLatin1String(trailingNames[size_t(position - DateMise)]);
    // Columns come in pairs, so halving the offset gives the sub-group. Position 26 has offset 5:
    // 5 / 2 + 1 is 3 and the offset is odd, hence SGR3PCT.
    const int n = (position - Sgr1) / 2 + 1;
    const bool percentage = (position - Sgr1) % 2 == 1;
    return QStringLiteral("SGR%1%2").arg(n).arg(percentage ? QStringLiteral("PCT") : QString());
}

QStringList fieldNames()
{
    QStringList names;
    names.reserve(fieldCount);
    for (int position = 0; position < fieldCount; ++position)
        names.append(fieldName(position));
    return names;
}

std::vector<dbase::FieldInfo> usualFields(int columns)
{
    std::vector<dbase::FieldInfo> fields;
    // Both bounds apply: more than 46 columns are cut to 46, and zero or a negative count gives an
    // empty list.
    for (int position = 0; position < columns && position < fieldCount; ++position)
        fields.push_back(usualField(position));
    return fields;
}

QString rewriteStatement()
{
    QStringList names = fieldNames();
    // Cuts CATNO, the last name, which the delivered layout does not have.
    names.resize(deliveredFieldCount);
    return QStringLiteral("SELECT ") + names.join(QLatin1Char(','))
        + QStringLiteral(" INTO PRIXTEMP.DBF FROM PRIXLIST.DBF");
}

QStringList addCatnoStatements()
{
    // The first statement creates PRIXTEMP with PRIXLIST's own columns, so it has to run before
    // the ALTER and the INSERT, which need the table to exist.
    return {
        QStringLiteral("SELECT * INTO PRIXTEMP FROM PRIXLIST WHERE [DESC] = '' ORDER BY [DESC]"),
        QStringLiteral("ALTER TABLE PRIXTEMP ADD COLUMN CATNO TEXT(254)"),
        QStringLiteral("INSERT INTO PRIXTEMP SELECT * FROM PRIXLIST"),
    };
}

} // namespace prixlist

namespace catalist {

QString fichierField()
{
    return QStringLiteral("FICHIER");
}
QString descField()
{
    return QStringLiteral("DESC");
}
QString utiliserField()
{
    return QStringLiteral("UTILISER");
}
QString dateEffField()
{
    return QStringLiteral("DATEEFF");
}
QString dateStkField()
{
    return QStringLiteral("DATESTK");
}
// The number goes into the name unchecked, so the caller keeps n within 1 to categoryCount.
QString grField(int n)
{
    return QStringLiteral("GR%1").arg(n);
}
QString grdField(int n)
{
    return QStringLiteral("GRD%1").arg(n);
}
QString grlField(int n)
{
    return QStringLiteral("GRL%1").arg(n);
}

bool categoryUsed(const dbase::Value &gr)
{
    return !gr.toString().trimmed().isEmpty();
}

QString categoryCode(const dbase::Value &gr, const dbase::Value &grl)
{
    // Trimmed before the test, so a GRL field holding only blanks also falls back to GR.
    const QString inUse = grl.toString().trimmed();
    return inUse.isEmpty() ? gr.toString().trimmed() : inUse;
}

} // namespace catalist

namespace {

const QChar separator = QLatin1Char(';');

// The text without the blanks a fixed-width field pads it with.
QString stripped(const QString &catno)
{
    // Only the end is trimmed; blanks at the start or inside stay and count as part of an entry. A
    // text of blanks alone becomes empty.
    qsizetype end = catno.size();
    while (end > 0 && catno.at(end - 1).isSpace())
        --end;
    return catno.left(end);
}

// Start of the first whole entry of `code` in `text`, or -1. An entry ends at a ";" or at the end of
// the text.
qsizetype findEntry(const QString &text, const QString &code)
{
    // Without this test an empty code would match the gap in "12;;7;" or the empty rest after a
    // closing ";".
    if (code.isEmpty())
        return -1;
    qsizetype start = 0;
    for (;;) {
        qsizetype end = text.indexOf(separator, start);
        if (end < 0)
            end = text.size();
        // Compares the whole slice between separators, so code 2 is not found in "12;". After a
        // closing ";" start equals the text's size, which gives one last empty slice before the
        // loop ends.
        if (QStringView(text).sliced(start, end - start) == code)
            return start;
        if (end >= text.size())
            return -1;
        start = end + 1;
    }
}

} // namespace

QString catnoText(const dbase::Value &catno)
{
    return catno.isNull() ? QString() : catno.toString();
}

bool catnoCodeValid(const QString &code)
{
    if (code.isEmpty())
        return false;
    for (const QChar c : code) {
        // A ";" inside a code would split it when read back: "1;2" would become the entries 1 and
        // 2.
        if (c == separator || c.isSpace())
            return false;
    }
    return true;
}

bool catnoContains(const QString &catno, const QString &code)
{
    return findEntry(stripped(catno), code) >= 0;
}

platform::Result<QString> catnoAppend(const QString &catno, const QString &code)
{
    if (!catnoCodeValid(code))
        return platform::makeError(
            platform::Error::Code::Invalid, QStringLiteral("\"%1\" is no catalogue code").arg(code));
    QString text = stripped(catno);
    if (!text.isEmpty() && !text.endsWith(separator))
        text += separator;
    text += code;
    text += separator;
    // Checked on the finished text, so the added ";" characters count too. A terminated text of
    // 250 characters takes a 3-character code (254) but not one of 4 (255).
    if (text.size() > catnoMaxLength)
        return platform::makeError(platform::Error::Code::Invalid,
            QStringLiteral("catalogue %1 would make the membership text %2 characters long")
                .arg(code)
                .arg(text.size()));
    return text;
}

QString catnoRemove(const QString &catno, const QString &code)
{
    const QString text = stripped(catno);
    const qsizetype start = findEntry(text, code);
    // Hands back the argument itself, trailing blanks included, whereas a text with an entry
    // removed comes back stripped.
    if (start < 0)
        return catno;
    // The entry goes together with its ";", so the neighbours stay whole: "12;7;5;" less 7 joins
    // "12;" and "5;". An unterminated last entry has no ";" to skip, so "17;7" less 7 gives "17;".
    qsizetype end = start + code.size();
    if (end < text.size())
        ++end; // its ";"
    return text.left(start) + text.mid(end);
}

QStringList catnoCodes(const QString &catno)
{
    const QString text = stripped(catno);
    QStringList codes;
    qsizetype start = 0;
    // A closing ";" puts start at the text's size and ends the loop without an empty code. Unlike
    // findEntry, the walk stops at an empty entry, so catnoContains can find a code that is absent
    // from this list.
    while (start < text.size()) {
        qsizetype end = text.indexOf(separator, start);
        if (end < 0)
            end = text.size();
        if (end == start)
            break; // an empty code ends the walk
        codes.append(text.mid(start, end - start));
        start = end + 1;
    }
    return codes;
}

} // namespace startup

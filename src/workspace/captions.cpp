/*
 * Supplies the window's captions as data: a table pairs each control or tab with a string number,
 * and the text is looked up only when a row is applied. The caller passes its own lookup function,
 * so the table holds no text of any language and stays valid when the language changes.
 */
#include "workspace/captions.h"

namespace workspace {

namespace {
// Builds a row for a control's own text; the tab index stays -1 because it has no meaning here.
CaptionRow text(const char *control, int string)
{
    return { QString::fromLatin1(control), CaptionRow::Target::Text, -1, string };
}
CaptionRow tab(const char *strip, int index, int string)
{
    return { QString::fromLatin1(strip), CaptionRow::Target::Tab, index, string };
}
} // namespace

const std::vector<CaptionRow> &captionTable()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers.
    static const std::vector<CaptionRow> table = {
        text("lblTvw", -1),
        tab("tbsList", 0, 2),
        tab("tbsList", 1, 3),
        tab("tbsList", 2, 4),
        tab("tbsList", 3, 5),
        tab("tbsCat", 0, 6),
        tab("tbsCat", 1, 41),
        tab("tbsInfo", 0, 1),
        tab("tbsInfo", 1, 7),
        tab("tbsInfo", 2, 9),
        tab("tbsInfo", 3, 8),
        text("lblConfig(5)", 10),
        text("lblConfig(44)", 63),
        text("lblConfig(3)", 11),
        text("lblConfig(4)", 12),
        text("lblConfig(16)", 13),
        text("lblConfig(20)", 14),
        text("fraMAJ", 110),
        text("fraApp", 113),
        text("lblCH(0)", 16),
        text("lblCH(1)", 17),
        text("lblCH(2)", 18),
        text("lblPCT(0)", 19),
        text("lblPCT(1)", 20),
        text("fraCoutant", 21),
        text("optDe(0)", 22),
        text("optDe(1)", 23),
        text("optDe(2)", 24),
        text("lblCOUTPCT", 25),
        text("lblGroupes(0)", 26),
        text("lblSGRPCT(0)", 27),
        text("lblGroupes(1)", 26),
        text("lblSGRPCT(1)", 27),
        text("lblRecherche", 28),
        text("lblMax", 83),
        text("lblCHK(0)", 85),
        text("lblCHK(1)", 86),
        text("lblCHK(2)", 87),
        text("lblCHK(3)", 43),
        text("lblCHK(5)", 48),
        text("lblAnnonceur", 118),
        text("lblSujet", 119),
        text("lblAttention", 89),
        { QStringLiteral("cmdOK"), CaptionRow::Target::ToolTip, -1, 96 },
        text("cmdOK", 96),
        text("lblMenu(0)", 120),
        text("lblMenu(1)", 121),
        text("lblMenu(3)", 123),
        text("lblMenu(4)", 124),
        text("lblMenu(2)", 126),
    };
    return table;
}

QString listHeaderText(const std::function<QString(int)> &str)
{
    return str(62) + QString(60, QLatin1Char(' ')) + QStringLiteral("Code") + QString(3, QLatin1Char(' '))
        + str(63);
}

QString captionText(const CaptionRow &row, const std::function<QString(int)> &str)
{
    // A negative number stands for the composed header, which leaves 0 usable as an ordinary
    // string number.
    return row.string < 0 ? listHeaderText(str) : str(row.string);
}

} // namespace workspace

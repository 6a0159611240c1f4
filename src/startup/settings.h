#pragma once

#include "startup/cregsettings.h"

#include <QString>

#include <functional>
#include <optional>

namespace startup {

struct AppState;

// FixDecimal: the text with its first "," replaced by "."; the stored fractions never depend on the
// locale's decimal separator.
QString FixDecimal(const QString &strValue);

// Stores the rows read from the settings key into the settings of `state`, by the read rule of each
// of the nine values; names are matched exactly, any other row is ignored. A value that is not a
// number where an integer is expected ("Nation", "Selection", "Format", "Instal", or one beyond a
// 16-bit integer) counts as missing.
void ReadSettings(AppState &state, const CRegSettings::Rows &rows);
// The defaults, in their order: Drive, Height, IP, Nation, Width, Port. A Height or Width fraction
// the panes cannot show (0 among them) becomes its default, so that is what is saved at exit.
void ApplyDefaults(AppState &state);
// Start-up: all values of the settings key read once through state.goReg, then the defaults.
void LoadSettings(AppState &state);

// The main window's panes, in twips, for the saved layout: the width of the price-list pane
// picForm(0), the top of the information pane picForm(2), and the window's inner size.
struct PaneGeometry
{
    double pane0Width = 0;
    double pane2Top = 0;
    double scaleWidth = 0;
    double scaleHeight = 0;
};

// Writes the nine values through state.goReg, in their order: Nation, Drive, Selection, Format,
// Width, Height, Instal, IP, Port. When "Format" (giSaveLayout) is 1 and `panes` gives the panes,
// the two fractions are recomputed from them (kept within the fractions the panes can show);
// otherwise they are written as held in memory.
// The results of the single writes are not looked at.
void SaveSettings(AppState &state, const std::function<std::optional<PaneGeometry>()> &panes = {});

// A fraction as the settings store it: with "." as its decimal point ("0.56").
QString fractionText(double value);

} // namespace startup

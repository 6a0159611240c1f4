#pragma once

#include <QString>

#include <functional>
#include <vector>

namespace workspace {

// The main window's caption table, applied once at load, row by row in this order. A row names a
// control by its objectName (an element of a control array as "name(index)"), a tab of a tab strip
// or tabbed area by the strip's name and the tab's index, and says which string it shows. Row 1,
// the column header above the list trees, is built from two strings.
struct CaptionRow
{
    enum class Target { Text, ToolTip, Tab };
    QString control;
    Target target = Target::Text;
    int tab = -1; // for Target::Tab: the 0-based tab index
    int string = -1; // string n of the current language; -1 for the column header
};

const std::vector<CaptionRow> &captionTable();

// The column header above the price-list trees: string 62, 60 spaces, "Code", 3 spaces, string 63.
QString listHeaderText(const std::function<QString(int)> &str);

// The text a row shows, reading string n through str at the moment it is asked.
QString captionText(const CaptionRow &row, const std::function<QString(int)> &str);

} // namespace workspace

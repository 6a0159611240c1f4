#pragma once

#include <QString>

namespace workspace {

// The numeric key filter of the program's number boxes: the key code to keep, as decimal text;
// "0" cancels the key. Backspace (8), the digits and "." pass; everything else, "," included, is
// cancelled. Nothing limits the number of points.
QString OnlyNum(int Source);

// The configuration panel's boxes are a control array indexed by field position. These say which
// indexes exist and what kind of input each one takes.
bool configBoxExists(int index);
// The boxes of percentages (cost level, prices 1 and 2, and the sub-groups'), shown with a number
// format.
bool configPercentageBox(int index);

// What a character key typed into panel box `index` becomes. `keyAscii` is the key's character
// code (a Unicode code point; Enter 13, Backspace 8) and `textLength` the length of the text the
// box already holds, whatever is selected.
struct ConfigKey
{
    int keyAscii = 0; // the key to insert; 0 cancels it
    bool moveFocus = false; // Enter: the focus goes to the next control and nothing is inserted
};
ConfigKey configKeyPress(int index, int keyAscii, qsizetype textLength);

// A character upper-cased as the tables' code page has it: é gives É. A character whose upper
// case the code page lacks stays as it is; a character the code page cannot hold at all gives 0.
int upperCaseKey(int keyAscii);

} // namespace workspace

/*
 * Keeps the state of a set of mutually exclusive check boxes and one search text, and works out
 * where they sit. setValue stores a changed value and passes control to chkMAJ_Click, which
 * derives the enabled flags and the text box's look from it and then emits changed(). The other
 * setters report through the same signal. The placement functions build on one another, from box
 * to label to text box.
 */
#include "transfer/downloadoptions.h"

#include "resources/strings.h"
#include "transfer/versions.h"

namespace transfer {

namespace {

constexpr int boxSize = 195;
constexpr int leftColumn = 480;
constexpr int rightColumn = 3960;
constexpr int rows[] = { 1020, 1380, 1755 };
constexpr int labelGap = 60; // between a box and its label
constexpr int labelHeight = 255;
constexpr int labelRaise = 15; // a label's text sits level with its box
// Works out at 3960 - 480 - 195 - 120 = 3165, so a left label starting at 735 ends at 3900, one
// gap short of the right column.
constexpr int leftLabelWidth = rightColumn - leftColumn - boxSize - 2 * labelGap; // up to the right column
constexpr int rightLabelWidth = 3300;
constexpr int searchLabelWidth = 1335; // string 87, then the text box
constexpr int searchTextWidth = 855;
constexpr int searchTextHeight = 285;

} // namespace

DownloadOptions::DownloadOptions(QObject *parent)
    : QObject(parent)
{
    m_boxes[size_t(catalogueProgram)].bold = true;
}

void DownloadOptions::setValue(int index, int value)
{
    Q_ASSERT(index >= 0 && index < count);
    const int wanted = value != 0 ? 1 : 0;
    if (m_boxes[size_t(index)].value == wanted)
        return;
    // Stored before the call because chkMAJ_Click reads the value back through ticked(). An equal
    // value has already returned, so setting a box twice emits nothing.
    m_boxes[size_t(index)].value = wanted;
    chkMAJ_Click(index);
}

void DownloadOptions::chkMAJ_Click(int index)
{
    Q_ASSERT(index >= 0 && index < count);
    const bool tick = ticked(index);
    bool focusText = false;
    if (index == listsContaining) {
        m_textEnabled = tick;
        m_textBackColour = tick ? searchTextWhite : searchTextLightGrey;
        focusText = tick;
    }
    for (Box &box : m_boxes)
        box.enabled = !tick;
    // Undoes the loop for this box, which its own tick would otherwise disable, leaving the user
    // no way to untick it.
    m_boxes[size_t(index)].enabled = true;
    emit changed();
    // Emitted after changed(), so that a directly connected window can enable the text box before
    // the focus request reaches it.
    if (focusText)
        emit searchTextFocusRequested();
}

void DownloadOptions::setAllEnabled(bool enabled)
{
    for (Box &box : m_boxes)
        box.enabled = enabled;
    emit changed();
}

void DownloadOptions::setCaption(int index, const QString &caption)
{
    m_boxes[size_t(index)].caption = caption;
    emit changed();
}

void DownloadOptions::setBold(int index, bool bold)
{
    m_boxes[size_t(index)].bold = bold;
    emit changed();
}

QString DownloadOptions::fontFamily(int index)
{
    return index == catalogueProgram ? QStringLiteral("Arial") : QStringLiteral("MS Sans Serif");
}

void DownloadOptions::setCaptions(int base)
{
    m_boxes[size_t(listsToUpdate)].caption = resources::loadString(base, 85);
    m_boxes[size_t(selectedLists)].caption = resources::loadString(base, 86);
    m_boxes[size_t(listsContaining)].caption = resources::loadString(base, 87);
    m_boxes[size_t(indexArchive)].caption = resources::loadString(base, 43);
    m_boxes[size_t(catalogueProgram)].caption = catalogueProgramName();
    m_boxes[size_t(accountingProgram)].caption = resources::loadString(base, 48);
    emit changed();
}

void DownloadOptions::setSearchText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    emit changed();
}

bool DownloadOptions::txtExpList_KeyPress(char16_t &KeyAscii) const
{
    if (KeyAscii == 13) {
        KeyAscii = 0;
        return true;
    }
    KeyAscii = QChar(KeyAscii).toUpper().unicode();
    return false;
}

void DownloadOptions::txtExpList_Validate()
{
    if (!m_text.trimmed().isEmpty())
        return;
    m_textBackColour = searchTextDarkGrey;
    m_textEnabled = false;
    emit changed();
}

TwipsRect DownloadOptions::boxPlacement(int index)
{
    Q_ASSERT(index >= 0 && index < count);
    const bool right = index < indexArchive;
    // Both columns share the three rows: index 4 gives 4 % 3 = 1, so it sits in the left column at
    // 1380.
    return { right ? rightColumn : leftColumn, rows[index % 3], boxSize, boxSize };
}

TwipsRect DownloadOptions::labelPlacement(int index)
{
    const TwipsRect box = boxPlacement(index);
    const int width = index == listsContaining ? searchLabelWidth
        : index < indexArchive                 ? rightLabelWidth
                                               : leftLabelWidth;
    return { box.left + box.width + labelGap, box.top - labelRaise, width, labelHeight };
}

TwipsRect DownloadOptions::searchTextPlacement()
{
    const TwipsRect label = labelPlacement(listsContaining);
    // Half the height difference, (285 - 255) / 2 = 15, centres the taller box on its label: top
    // 1740 - 15 = 1725, left 4215 + 1335 + 60 = 5610.
    return { label.left + label.width + labelGap, label.top - (searchTextHeight - labelHeight) / 2,
        searchTextWidth, searchTextHeight };
}

} // namespace transfer

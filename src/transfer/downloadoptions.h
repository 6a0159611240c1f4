#pragma once

#include "platform/twips.h"

#include <QObject>
#include <QString>

#include <array>

namespace transfer {

// A rectangle of the forms engine, in twips from the download tab's top left corner.
using TwipsRect = platform::TwipRect;

// Windows colour values (&HBBGGRR) of the search text box.
inline constexpr quint32 searchTextWhite = 0xFFFFFF; // usable
inline constexpr quint32 searchTextLightGrey = 0xC0C0C0; // its box unticked
inline constexpr quint32 searchTextDarkGrey = 0x808080; // left empty while its box is ticked

// The six download options of the download tab and the search text of the third: the check boxes
// chkMAJ(0..5), their labels lblCHK(0..5) and the text box txtExpList, as state a window shows.
// The options are exclusive: while one is ticked the other five are disabled. The version check
// reads the values, the update steps untick them (each untick runs chkMAJ_Click as a click would),
// the list step reads the search text, and the local versions and the version check write the
// labels of the two store programs. Emits changed() after every change of what a window shows,
// and searchTextFocusRequested() when ticking chkMAJ(2) hands the focus to the text box.
class DownloadOptions final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DownloadOptions)
public:
    static constexpr int count = 6;
    enum Option : int {
        listsToUpdate = 0, // string 85: the lists flagged for an update (mask bit 1), then catalogues
        selectedLists = 1, // string 86: the ticked activated lists (mask bit 2), then catalogues
        listsContaining = 2, // string 87 and txtExpList: lists whose description holds the text (bit 4)
        indexArchive = 3, // string 43: the index archive
        catalogueProgram = 4, // "Dexalon" and its installed version
        accountingProgram = 5, // string 48 and its installed version
    };

    explicit DownloadOptions(QObject *parent = nullptr);

    // chkMAJ(i): 0 unticked, 1 ticked. A change of the value runs chkMAJ_Click(i), whoever made it.
    int value(int index) const { return m_boxes[size_t(index)].value; }
    bool ticked(int index) const { return value(index) != 0; }
    void setValue(int index, int value);
    bool enabled(int index) const { return m_boxes[size_t(index)].enabled; }
    // All six enabled (the end of a transfer) or disabled (update mode), whatever their values.
    void setAllEnabled(bool enabled);

    // What a change of a box does, in order: the text box follows chkMAJ(2); a tick disables all six
    // boxes and an untick enables them; the box itself is enabled.
    void chkMAJ_Click(int index);

    // lblCHK(i).
    QString caption(int index) const { return m_boxes[size_t(index)].caption; }
    void setCaption(int index, const QString &caption);
    bool bold(int index) const { return m_boxes[size_t(index)].bold; }
    void setBold(int index, bool bold);
    // The label's design font: Arial for lblCHK(4), MS Sans Serif for the others.
    static QString fontFamily(int index);
    // The captions the main window gives at load: strings 85, 86, 87, 43, "Dexalon" and string 48.
    void setCaptions(int base);

    // txtExpList. Its text is kept as typed (the key handling below made it upper case).
    QString searchText() const { return m_text; }
    void setSearchText(const QString &text);
    bool searchTextEnabled() const { return m_textEnabled; }
    quint32 searchTextBackColour() const { return m_textBackColour; }

    // txtExpList_KeyPress: the character code of one typed key, changed in place; 0 discards the
    // key. Enter (13) is discarded and true returned: the window then moves the focus on as a Tab
    // press would. Any other key becomes the upper-case form of its character.
    bool txtExpList_KeyPress(char16_t &KeyAscii) const;
    // txtExpList_Validate: leaving the box with a text that is empty once trimmed greys it (dark)
    // and disables it; chkMAJ(2) stays ticked. The focus leaves in every case.
    void txtExpList_Validate();

    // Placement on the download tab: boxes of 195 × 195 twips, the left column (options 3 to 5) at
    // 480, the right column (0 to 2) at 3960, the rows at 1020, 1380 and 1755; each label right of
    // its box; the text box, 855 × 285, right of the label of chkMAJ(2).
    static TwipsRect boxPlacement(int index);
    static TwipsRect labelPlacement(int index);
    static TwipsRect searchTextPlacement();

signals:
    void changed();
    void searchTextFocusRequested();

private:
    struct Box
    {
        int value = 0;
        bool enabled = true;
        QString caption;
        bool bold = false;
    };
    std::array<Box, count> m_boxes;
    QString m_text;
    bool m_textEnabled = false;
    quint32 m_textBackColour = searchTextLightGrey;
};

} // namespace transfer

/*
 * Checks the option model on its own, with no widget: six tick boxes of which a ticked one locks
 * the rest, a search text tied to box 2, plus captions and placements. Each test builds its own
 * DownloadOptions, changes it through calls such as setValue and setSearchText, and reads the
 * resulting flags, colours and texts back. Signal spies count the change and focus signals, so a
 * test also sees calls that must stay silent. The blank check on the search text is a separate
 * call, txtExpList_Validate, made after the text is set.
 */
#include "transfer/downloadoptions.h"

#include <QSignalSpy>

#include "printers.h"

#include <gtest/gtest.h>

using transfer::DownloadOptions;

namespace {

// Gathers the flags so that one comparison covers the whole set of boxes. The array has a fixed
// size of 6, so DownloadOptions::count must not grow past it without this type changing too.
std::array<bool, 6> enabledBoxes(const DownloadOptions &options)
{
    std::array<bool, 6> enabled {};
    for (int i = 0; i < DownloadOptions::count; ++i)
        enabled[size_t(i)] = options.enabled(i);
    return enabled;
}

TEST(DownloadOptions, ATickedOptionLocksTheOtherFive)
{
    for (int k = 0; k < DownloadOptions::count; ++k) {
        SCOPED_TRACE(k);
        DownloadOptions options;
        options.setValue(k, 1);
        // For k = 2 only enabled(2) may be true. The ticked box has to stay usable, or nobody
        // could untick it again.
        for (int i = 0; i < DownloadOptions::count; ++i)
            EXPECT_EQ(options.enabled(i), i == k) << i;
        options.setValue(k, 0);
        EXPECT_EQ(enabledBoxes(options), (std::array<bool, 6> { true, true, true, true, true, true }));
    }
}

TEST(DownloadOptions, SettingTheSameValueRunsNoChange)
{
    // The index step failed and kept its box ticked; the list step then unticks boxes 0 to 2,
    // which were never ticked: the index box must stay the only usable one.
    DownloadOptions options;
    options.setValue(DownloadOptions::indexArchive, 1);
    // The spy starts after the tick of the index box, so that tick's own signal is not counted.
    QSignalSpy changed(&options, &DownloadOptions::changed);
    for (int i : { 0, 1, 2 })
        options.setValue(i, 0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(enabledBoxes(options), (std::array<bool, 6> { false, false, false, true, false, false }));

    // The end of a transfer frees all six, the tick stays.
    options.setAllEnabled(true);
    // Freeing the boxes touches the enabled flags alone, which gives a state a plain tick does
    // not: one box ticked and all six usable.
    EXPECT_TRUE(options.ticked(DownloadOptions::indexArchive));
    EXPECT_EQ(enabledBoxes(options), (std::array<bool, 6> { true, true, true, true, true, true }));
}

TEST(DownloadOptions, SearchTextFollowsTheThirdBox)
{
    DownloadOptions options;
    EXPECT_FALSE(options.searchTextEnabled());
    EXPECT_EQ(options.searchTextBackColour(), transfer::searchTextLightGrey);

    // Counts the requests to move the focus into the text: one for each tick of box 2, none for an
    // untick or for another box, hence 2 at the end.
    QSignalSpy focus(&options, &DownloadOptions::searchTextFocusRequested);
    options.setValue(DownloadOptions::listsContaining, 1);
    EXPECT_TRUE(options.searchTextEnabled());
    EXPECT_EQ(options.searchTextBackColour(), transfer::searchTextWhite);
    EXPECT_EQ(focus.count(), 1);

    // Left blank: dark grey and disabled, the box stays ticked.
    options.setSearchText(QStringLiteral("   "));
    // Three blanks count as no text. It is this call that disables the field.
    options.txtExpList_Validate();
    EXPECT_FALSE(options.searchTextEnabled());
    EXPECT_EQ(options.searchTextBackColour(), transfer::searchTextDarkGrey);
    EXPECT_TRUE(options.ticked(DownloadOptions::listsContaining));

    // Untick and tick again: usable again; a text is kept through an untick.
    options.setValue(DownloadOptions::listsContaining, 0);
    // Unticking replaces the dark grey of the failed check, so the next tick starts afresh.
    EXPECT_EQ(options.searchTextBackColour(), transfer::searchTextLightGrey);
    options.setValue(DownloadOptions::listsContaining, 1);
    options.setSearchText(QStringLiteral("ABC"));
    options.txtExpList_Validate();
    EXPECT_TRUE(options.searchTextEnabled());
    EXPECT_EQ(options.searchTextBackColour(), transfer::searchTextWhite);
    options.setValue(DownloadOptions::listsContaining, 0);
    EXPECT_FALSE(options.searchTextEnabled());
    EXPECT_EQ(options.searchText(), QStringLiteral("ABC"));

    // Another box leaves the text box alone.
    options.setValue(DownloadOptions::indexArchive, 1);
    EXPECT_EQ(options.searchTextBackColour(), transfer::searchTextLightGrey);
    EXPECT_EQ(focus.count(), 2);
}

TEST(DownloadOptions, TypedKeysBecomeUpperCaseAndEnterMovesOn)
{
    struct Case
    {
        // typed goes in, kept is what the key must hold afterwards, and tab is the expected return
        // value.
        char16_t typed, kept;
        bool tab;
    };
    const Case cases[] = {
        { u'a', u'A', false }, { u'A', u'A', false },
        { u'\u00e9', u'\u00c9', false }, // é: accented letters too
        { u'\u00df', u'\u00df', false }, // ß has no single upper-case character: unchanged
        { u'7', u'7', false }, { u' ', u' ', false }, { 8, 8, false }, // backspace passes
        { 13, 0, true }, // Enter: discarded, the focus moves on
    };
    const DownloadOptions options;
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.typed));
        // The key is passed by reference and overwritten, so each case works on a copy and the
        // table stays as it is.
        char16_t key = c.typed;
        EXPECT_EQ(options.txtExpList_KeyPress(key), c.tab);
        EXPECT_EQ(key, c.kept);
    }
}

TEST(DownloadOptions, PlacementKeepsColumnsApart)
{
    for (int i = 0; i < DownloadOptions::count; ++i) {
        SCOPED_TRACE(i);
        const transfer::TwipsRect box = DownloadOptions::boxPlacement(i);
        EXPECT_EQ(box.width, 195);
        // Boxes 0 to 2 form the right column and 3 to 5 the left one, with i % 3 as the row. Box 4
        // is thus at left 480, top 1380.
        EXPECT_EQ(box.left, i < 3 ? 3960 : 480);
        EXPECT_EQ(box.top, (std::array<int, 3> { 1020, 1380, 1755 })[size_t(i % 3)]);
        const transfer::TwipsRect label = DownloadOptions::labelPlacement(i);
        EXPECT_GT(label.left, box.left + box.width);
        if (i >= 3) { // a left-column label ends before the right column's boxes
            EXPECT_LT(label.left + label.width, DownloadOptions::boxPlacement(i - 3).left);
        }
    }
    const transfer::TwipsRect text = DownloadOptions::searchTextPlacement();
    const transfer::TwipsRect label = DownloadOptions::labelPlacement(DownloadOptions::listsContaining);
    EXPECT_EQ(text.width, 855);
    EXPECT_EQ(text.height, 285);
    // The text starts at or after the label's right edge, and the next two checks make their
    // vertical spans overlap, so both share a row.
    EXPECT_GE(text.left, label.left + label.width);
    EXPECT_LT(text.top, label.top + label.height);
    EXPECT_GT(text.top + text.height, label.top);
}

TEST(DownloadOptions, CaptionsInEitherLanguage)
{
    DownloadOptions options;
    options.setCaptions(2000);
    EXPECT_EQ(options.caption(0), QStringLiteral("Lists/Catalogues to update"));
    EXPECT_EQ(options.caption(3), QStringLiteral("Index"));
    EXPECT_EQ(options.caption(4), QStringLiteral("Dexalon"));
    EXPECT_EQ(options.caption(5), QStringLiteral("Brisquelton"));
    // A second call replaces the captions of the first, so the language can change on a living
    // object.
    options.setCaptions(1000);
    EXPECT_EQ(options.caption(2), QStringLiteral("Listes contenant:"));
    EXPECT_EQ(options.caption(5), QStringLiteral("Velmorantix"));
    EXPECT_TRUE(options.bold(4));
    EXPECT_FALSE(options.bold(5));
}

} // namespace

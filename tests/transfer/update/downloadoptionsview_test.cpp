/*
 * Drives the real widgets with simulated clicks and keys and checks both directions: input reaches
 * the options model, and changes made to the model show in boxes, labels and the text field. The
 * fixture puts the view and a following button on a page that is shown and active, because several
 * tests depend on where the focus goes. Ticking box 2 brings the focus to the search text, and
 * leaving that field runs its blank check. Expected geometry is computed from twips at the current
 * resolution, so the tests do not depend on one screen.
 */
#include "transfer/ui/downloadoptionsview.h"

#include "platform/twips.h"
#include "transfer/downloadoptions.h"

#include "printers.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using transfer::DownloadOptions;

namespace {

// The options on a tab-like page with a control after them in the tab order.
class OptionsOnATab : public testing::Test
{
protected:
    void SetUp() override
    {
        m_options.setCaptions(2000);
        // The page is the parent of both the view and the button and deletes them, so there is no
        // clean-up code.
        m_view = new transfer::DownloadOptionsView(m_options, &m_page);
        // Created after the view, so it follows the view's widgets in the tab order.
        m_next = new QPushButton(QStringLiteral("next"), &m_page);
        m_next->move(0, m_view->minimumHeight() + 10);
        m_page.resize(800, 200);
        m_page.show();
        m_page.activateWindow();
        // A widget has the focus only in an active window. Failing here skips the test body, where
        // the focus checks would mean nothing.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_page));
    }

    // Declared before the page, so it is destroyed after it: the view goes first, then the options
    // it was built on.
    DownloadOptions m_options;
    QWidget m_page;
    transfer::DownloadOptionsView *m_view = nullptr;
    QPushButton *m_next = nullptr;
};

TEST_F(OptionsOnATab, ClickingABoxLocksTheOthersAndUnclickingFreesThem)
{
    QTest::mouseClick(m_view->box(3), Qt::LeftButton);
    EXPECT_TRUE(m_options.ticked(3));
    for (int i = 0; i < DownloadOptions::count; ++i)
        EXPECT_EQ(m_view->box(i)->isEnabled(), i == 3) << i;
    // The second click can work only because the ticked box itself stayed enabled.
    QTest::mouseClick(m_view->box(3), Qt::LeftButton);
    for (int i = 0; i < DownloadOptions::count; ++i)
        EXPECT_TRUE(m_view->box(i)->isEnabled()) << i;
}

TEST_F(OptionsOnATab, SearchTextTakesUpperCaseAndEnterMovesOn)
{
    m_view->box(2)->setFocus();
    // Space toggles the check box that has the focus, so this ticks it by keyboard, and the focus
    // then moves on to the text.
    QTest::keyClick(m_view->box(2), Qt::Key_Space);
    QLineEdit *text = m_view->searchText();
    ASSERT_TRUE(m_options.ticked(2));
    EXPECT_TRUE(text->isEnabled());
    EXPECT_EQ(text->palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_TRUE(text->hasFocus());

    QTest::keyClicks(text, QStringLiteral("abc"));
    EXPECT_EQ(text->text(), QStringLiteral("ABC"));
    EXPECT_EQ(m_options.searchText(), QStringLiteral("ABC"));
    // Return adds no character and moves the focus on. The blank check then finds ABC and leaves
    // the field enabled.
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_EQ(text->text(), QStringLiteral("ABC"));
    EXPECT_FALSE(text->hasFocus());
    EXPECT_TRUE(text->isEnabled()) << "a text was typed";
}

TEST_F(OptionsOnATab, LeavingTheSearchTextBlankGreysIt)
{
    QTest::mouseClick(m_view->box(2), Qt::LeftButton);
    QLineEdit *text = m_view->searchText();
    ASSERT_TRUE(text->hasFocus()) << "the click's change comes after its release";
    QTest::keyClicks(text, QStringLiteral("  "));
    // Taking the focus away is what starts the blank check; typing the two blanks alone does not
    // grey the field.
    m_next->setFocus();
    EXPECT_FALSE(text->isEnabled());
    // The colour is read from the Disabled group, the one a disabled widget is painted with.
    EXPECT_EQ(text->palette().color(QPalette::Disabled, QPalette::Base), QColor(0x80, 0x80, 0x80));
    EXPECT_TRUE(m_view->box(2)->isChecked());

    // Unticked: light grey, the text kept.
    QTest::mouseClick(m_view->box(2), Qt::LeftButton);
    EXPECT_EQ(text->palette().color(QPalette::Disabled, QPalette::Base), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(text->text(), QStringLiteral("  "));
}

TEST_F(OptionsOnATab, ShowsWhatTheStepsAndTheVersionCheckChange)
{
    std::vector<int> released;
    // The handler keeps a reference to the local vector, so no box may be clicked once this test
    // has returned.
    m_view->setBoxReleaseHandler([&](int index) { released.push_back(index); });
    QTest::mouseClick(m_view->box(4), Qt::LeftButton);
    // The release handler runs once the box has taken the click.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !released.empty(); }));
    // One click must give exactly one call, carrying the index of the box.
    EXPECT_EQ(released, std::vector<int>({ 4 }));

    // An update step unticks its box from code; the version check marks a label.
    m_options.setValue(4, 0);
    m_options.setCaption(4, QStringLiteral("Dexalon 5.3 available"));
    m_options.setBold(5, true);
    // No event loop runs between the model's changes and these checks, so the view has to follow
    // at once.
    EXPECT_FALSE(m_view->box(4)->isChecked());
    EXPECT_TRUE(m_view->box(0)->isEnabled());
    EXPECT_EQ(m_view->label(4)->text(), QStringLiteral("Dexalon 5.3 available"));
    EXPECT_TRUE(m_view->label(5)->font().bold());
    EXPECT_EQ(m_view->label(0)->text(), QStringLiteral("Lists/Catalogues to update"));

    // Placed from twips at the screen's ratio.
    const double dpi = m_view->logicalDpiX();
    // A twip is 1/1440 inch. At 96 dpi a pixel is 15 twips, so box 3 would sit at 32, 68 and be 13
    // pixels wide.
    EXPECT_EQ(m_view->box(3)->geometry(),
        platform::twipsToPixels(480, 1020, 195, 195, platform::twipsPerPixel(dpi)));
    EXPECT_EQ(m_view->box(0)->geometry(),
        platform::twipsToPixels(3960, 1020, 195, 195, platform::twipsPerPixel(dpi)));
    // The widgets can be found by object name, with the index in brackets, so renaming one breaks
    // such a lookup.
    EXPECT_EQ(m_view->findChild<QLineEdit *>(QStringLiteral("txtExpList")), m_view->searchText());
    EXPECT_EQ(m_view->findChild<QCheckBox *>(QStringLiteral("chkMAJ(5)")), m_view->box(5));
}

TEST_F(OptionsOnATab, TheSearchTextNeverCoversTheThirdChoicesLabel)
{
    const double ratio = platform::twipsPerPixel(m_view->logicalDpiX());
    const QRect design = platform::twipsToPixels(DownloadOptions::searchTextPlacement().left,
        DownloadOptions::searchTextPlacement().top, DownloadOptions::searchTextPlacement().width,
        DownloadOptions::searchTextPlacement().height, ratio);
    for (const QString &caption :
        { QStringLiteral("Lists"), QStringLiteral("Lists whose description holds:") }) {
        SCOPED_TRACE(caption.toStdString());
        m_options.setCaption(DownloadOptions::listsContaining, caption);
        QLabel *label = m_view->label(DownloadOptions::listsContaining);
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(caption));
        // QRect::right() is the last column inside the rectangle, so a strictly greater left means
        // that no column is shared. A label at 10 with width 20 ends at 29, and the text may start
        // at 30.
        EXPECT_GT(m_view->searchText()->geometry().left(), label->geometry().right());
        EXPECT_EQ(m_view->searchText()->size(), design.size());
        // The minimum width has to grow with a shifted text field, or the page could cut the field
        // off.
        EXPECT_GE(m_view->minimumWidth(), m_view->searchText()->geometry().right());
    }
    // A caption that fits keeps the design's place.
    m_options.setCaption(DownloadOptions::listsContaining, QStringLiteral("L"));
    // Coming after the long caption, this shows that the place is worked out anew each time and
    // not pushed on from the last one.
    EXPECT_EQ(m_view->searchText()->geometry(), design);
}

} // namespace

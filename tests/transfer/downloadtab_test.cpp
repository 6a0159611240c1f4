/*
 * Checks the download tab, its report window and two window helpers through their real widgets,
 * without a network. In the tab tests the model is changed directly and the widgets must follow; a
 * button click takes the other way, through the transfer to the fake host. Widgets are looked up
 * by object name, so renaming one breaks these tests. The report window blocks its caller, so its
 * checks are queued before it opens.
 */
#include "transfer/ui/downloadtab.h"
#include "transfer/ui/frmrapport.h"
#include "transfer/ui/transferwindow.h"

#include "printers.h"
#include "transfer/transfer.h"
#include "transfer/transfermodel.h"
#include "transferfixture.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class DownloadTabTest : public testing::Test
{
protected:
    void SetUp() override { transfertest::loadHiddenStrings(); }

    // Returns null when no child has both this name and this type.
    template <typename T> T *child(const char *name) const
    {
        return tab.findChild<T *>(QLatin1StringView(name));
    }

    // Each member is declared after those it refers to: the transfer needs the model, host and
    // prompter, and the tab needs the transfer.
    transfertest::Store store;
    transfertest::FakeHost host { store };
    transfertest::RecordingPrompter prompter;
    transfer::TransferModel model;
    transfer::Transfer transfer { model, host, prompter };
    // Language 2000 gives the English captions expected below, 1000 the French ones.
    transfer::DownloadTab tab { transfer, 2000 };
};

// The caption depends on two things, the running state and the language, and must follow a change
// of either.
TEST_F(DownloadTabTest, TheButtonsCaptionShowsWhetherATransferRuns)
{
    auto *cmdOK = child<QPushButton>("cmdOK");
    ASSERT_TRUE(cmdOK);
    EXPECT_EQ(cmdOK->text(), QStringLiteral("Download"));
    model.setTransferRunning(true);
    EXPECT_EQ(cmdOK->text(), QStringLiteral("Stop"));
    // Changing the language during a transfer must keep the stop caption, not fall back to the
    // download one.
    tab.setLanguage(1000);
    EXPECT_EQ(cmdOK->text(), QStringLiteral("Arrêter"));
    model.setTransferRunning(false);
    EXPECT_EQ(cmdOK->text(), QStringLiteral("Télécharger"));
    model.setCmdOKEnabled(false);
    EXPECT_FALSE(cmdOK->isEnabled());
}

// With a change pending and the save answered with false, the click goes no further than the
// host's SauveChange call. That proves the connection without starting a transfer.
TEST_F(DownloadTabTest, AClickGoesToTheTransfer)
{
    host.lngChange = 1;
    host.saveAnswer = false;
    QTest::mouseClick(child<QPushButton>("cmdOK"), Qt::LeftButton);
    EXPECT_EQ(host.calls, QStringList { "SauveChange" });
}

TEST_F(DownloadTabTest, ShowsTheProgressAndTheLabels)
{
    auto *bar = child<QProgressBar>("ProgressBar1");
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 101);
    struct Case
    {
        float percent;
        int value;
    };
    // The bar drops the fraction instead of rounding: 12.5 shows 12 and 99.99 shows 99, so it does
    // not reach 100 early.
    const Case cases[] = { { 0.0f, 0 }, { 12.5f, 12 }, { 99.99f, 99 }, { 100.0f, 100 }, { 101.0f, 101 } };
    for (const Case &c : cases) {
        model.setProgress(c.percent);
        EXPECT_EQ(bar->value(), c.value) << c.percent;
    }
    model.setLblTransfert(QStringLiteral("512 Bytes (%12)\r\n.50 k/s"));
    model.setLblIDTransfert(QStringLiteral("Parts of spring"));
    // The model's text breaks lines with CR LF, while the label must hold a plain line feed.
    EXPECT_EQ(child<QLabel>("lblTransfert")->text(), QStringLiteral("512 Bytes (%12)\n.50 k/s"));
    EXPECT_EQ(child<QLabel>("lblIDTransfert")->text(), QStringLiteral("Parts of spring"));
    EXPECT_TRUE(tab.choicesArea());
}

TEST(FrmRapport, ShowsTheReportModallyUntilOK)
{
    bool checked = false;
    // showReport does not return until the window closes, so this is queued first and runs inside
    // the window's own event loop.
    QTimer::singleShot(0, [&]() {
        auto *window = qobject_cast<transfer::frmRapport *>(QApplication::activeModalWidget());
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->windowTitle().isEmpty());
        auto *text = window->findChild<QPlainTextEdit *>(QStringLiteral("txtRapport"));
        ASSERT_TRUE(text);
        // The CR LF pairs of the report come back from the text box as single line feeds.
        EXPECT_EQ(
            text->toPlainText(), QStringLiteral("10:00:00> A list successful\n\n--- End of report ---"));
        EXPECT_TRUE(text->isReadOnly());
        EXPECT_EQ(text->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        EXPECT_EQ(text->font().family(), QStringLiteral("Courier New"));
        checked = true;
        // The click closes the window and lets showReport return.
        QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    });
    transfer::frmRapport::showReport(
        QStringLiteral("10:00:00> A list successful\r\n\r\n--- End of report ---"), nullptr);
    // Shows that the queued checks ran to their end; an ASSERT in the lambda leaves only the
    // lambda.
    EXPECT_TRUE(checked);
}

TEST(TransferWindow, RestoresOnlyAMinimisedWindow)
{
    struct Case
    {
        Qt::WindowStates before;
        Qt::WindowStates after;
    };
    // Only the minimised flag is cleared, so a window that was maximised before keeps that state.
    const Case cases[] = {
        { Qt::WindowMinimized, Qt::WindowNoState },
        { Qt::WindowMinimized | Qt::WindowMaximized, Qt::WindowMaximized }, // back to maximised
        { Qt::WindowMaximized, Qt::WindowMaximized }, // not minimised: left alone
    };
    for (const Case &c : cases) {
        QWidget window;
        window.setWindowState(c.before);
        transfer::restoreIfMinimised(window);
        EXPECT_EQ(window.windowState(), c.after);
    }
}

// Qt keeps override cursors on a stack. A null cursor at the end shows that the hourglass was
// taken off again and none was left below it.
TEST(TransferWindow, TheHourglassComesAndGoes)
{
    transfer::setBusyCursor(true);
    ASSERT_TRUE(QApplication::overrideCursor());
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    transfer::setBusyCursor(false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace

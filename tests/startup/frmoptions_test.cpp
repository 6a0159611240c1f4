/*
 * Drives the options dialog with mouse and key events and compares the settings in AppState before
 * and after. The fixture puts known settings in state, open() builds a new dialog on it, and
 * control() and click() reach the widgets by object name. The directory test handed to the dialog
 * notes each path in checked and answers from existing, so the disk is used only where a test
 * leaves that function out. Much depends on focus: leaving the directory box starts its check, and
 * a failed check brings the focus back. A message must be scripted before the event that causes
 * it.
 */
#include "startup/ui/frmoptions.h"

#include "platform/drivemap.h"
#include "platform/twips.h"
#include "resources/hiddenstrings.h"
#include "startup/appstate.h"

#include "printers.h"
#include "scriptedprompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using startup::FrmOptions;
using Answer = platform::Prompter::Answer;

const QString workDir = QStringLiteral("C:\\QDQD\\");
const QString otherDir = QStringLiteral("D:\\DATA\\");

// The settings a store starts with, and a drive on which only the two directories above carry the
// marker file.
class OptionsDialog : public testing::Test
{
public:
    // The resources are loaded first because the marker's name is read from them. With an empty
    // name, existing would hold the bare directories and the tests could not show that a file is
    // looked for.
    void SetUp() override
    {
        resources::loadCustomIndex();
        resources::loadCustomData();
        marker = resources::CustomString(resources::hsMarkerFile);
        ASSERT_FALSE(marker.isEmpty());
        existing = { workDir + marker, otherDir + marker };

        state.prompter = &prompter;
        state.giLang = 1000;
        state.gvRepTravail = workDir;
        state.giClearSel = 0;
        state.giSaveLayout = 1;
        state.gsIP = QStringLiteral("prices.example.net");
        state.giPort = 2001;
    }

    // Destroys any earlier dialog, so widget pointers obtained before this call become invalid.
    // The controls are loaded from state as it is now; a test must change state first. The wait is
    // needed because QApplication::focusWidget() reports a focus only while a window of the
    // program is active.
    FrmOptions &open()
    {
        dialog = std::make_unique<FrmOptions>(state, [this](const QString &path) {
            checked << path;
            return existing.contains(path);
        });
        dialog->show();
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        return *dialog;
    }

    // Searches at every depth, so controls inside Frame1 are found too. A missing name or a wrong
    // type is recorded as a failure and gives nullptr; with QWidget as T the kind of control does
    // not matter.
    template <typename T> T *control(const char *name)
    {
        T *widget = dialog->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // A mouse press also moves the focus, so clicking away from the directory box runs its check
    // before the clicked control acts.
    void click(const char *name) { QTest::mouseClick(control<QWidget>(name), Qt::LeftButton); }

    // Puts the focus in the directory box, as the clerk does by clicking it, and types a new text.
    void typeDirectory(const QString &text)
    {
        // The click matters: setText alone would give the box no focus, and the dialog would then
        // skip the check. With an empty text the box stays as Delete left it.
        auto *box = control<QLineEdit>("txtRepTravail");
        QTest::mouseClick(box, Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), box);
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
        ASSERT_EQ(box->text(), text);
    }

    void setPort(const QString &text) { control<QLineEdit>("txtPort")->setText(text); }

    // Every setting the dialog may write, to compare a state before and after.
    struct Settings
    {
        qint16 giLang;
        QString gvRepTravail;
        qint16 giClearSel;
        qint16 giSaveLayout;
        QString gsIP;
        int giPort;
        // Compares member by member. A setting added to the struct must also go into settings(),
        // at the same position, since the values there are assigned by order.
        bool operator==(const Settings &) const = default;
    };
    Settings settings() const
    {
        return { state.giLang, state.gvRepTravail, state.giClearSel, state.giSaveLayout, state.gsIP,
            state.giPort };
    }

    // Members are destroyed in reverse order, so dialog goes first, while the state, the prompter
    // and the lists it works with still exist.
    startup::AppState state;
    testsupport::ScriptedPrompter prompter;
    QString marker;
    QSet<QString> existing;
    QStringList checked;
    std::unique_ptr<FrmOptions> dialog;
};

TEST_F(OptionsDialog, LoadsControlsFromTheSettingsInTheCurrentLanguage)
{
    struct Case
    {
        qint16 language;
        int item;
        const char *lblLangue, *chkSauve, *cmdCancel;
    };
    const Case cases[] = {
        { 1000, 0, "Langue de travail", "Sauvegarder la zone de travail en quittant", "Annuler" },
        { 2000, 1, "Working language", "Save layout when quitting", "Cancel" },
        { 3000, -1, "Working language", "Save layout when quitting", "Cancel" }, // hand-edited base: no item
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        state.giLang = c.language;
        open();
        auto *languages = control<QComboBox>("cmbLangue");
        ASSERT_EQ(languages->count(), 2);
        EXPECT_EQ(languages->itemText(0), QStringLiteral("Français")); // the same two words in both languages
        EXPECT_EQ(languages->itemText(1), QStringLiteral("English"));
        EXPECT_EQ(languages->currentIndex(), c.item);
        EXPECT_EQ(control<QLabel>("lblLangue")->text(), QString::fromUtf8(c.lblLangue));
        EXPECT_EQ(control<QCheckBox>("chkSauve")->text(), QString::fromUtf8(c.chkSauve));
        EXPECT_EQ(control<QPushButton>("cmdCancel")->text(), QString::fromUtf8(c.cmdCancel));
        EXPECT_EQ(control<QPushButton>("cmdOK")->text(), QStringLiteral("OK"));
        EXPECT_EQ(control<QPushButton>("cmdDefault")->text(), QStringLiteral("Default"));
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Options"));

        EXPECT_EQ(control<QLineEdit>("txtRepTravail")->text(), workDir);
        EXPECT_EQ(control<QLineEdit>("txtIP")->text(), QStringLiteral("prices.example.net"));
        EXPECT_EQ(control<QLineEdit>("txtPort")->text(), QStringLiteral("2001"));
        EXPECT_FALSE(control<QCheckBox>("chkSelection")->isChecked());
        EXPECT_TRUE(control<QCheckBox>("chkSauve")->isChecked());
        // The focus starts on cmdOK and not in the directory box, so pressing OK straight away
        // checks no directory.
        EXPECT_EQ(QApplication::focusWidget(), control<QWidget>("cmdOK"));
    }
}

TEST_F(OptionsDialog, TabGoesFromOkToCancelToDefault)
{
    open();
    QWidget *ok = control<QWidget>("cmdOK");
    ASSERT_EQ(QApplication::focusWidget(), ok);
    QTest::keyClick(ok, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), control<QWidget>("cmdCancel"));
    // Sent to whatever has the focus now, so this follows the real tab order from the first stop
    // on.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), control<QWidget>("cmdDefault"));
}

TEST_F(OptionsDialog, IsLaidOutInTwipsAtTheScreensRatio)
{
    open();
    // A twip is 1/1440 inch, so at 96 dpi a pixel is 15 twips: the dialog's 6015 by 4005 twips
    // make 401 by 267 pixels, and cmdOK lies at 40, 216 with a size of 89 by 25. Taking the dpi
    // from the dialog lets the test hold on other screens.
    const double dpi = dialog->logicalDpiX();
    EXPECT_EQ(dialog->size(),
        QSize(platform::twipsToPixels(6015, platform::twipsPerPixel(dpi)),
            platform::twipsToPixels(4005, platform::twipsPerPixel(dpi))));
    EXPECT_EQ(control<QWidget>("cmdOK")->geometry(),
        platform::twipsToPixels(600, 3240, 1335, 375, platform::twipsPerPixel(dpi)));
    EXPECT_EQ(control<QWidget>("cmdCancel")->geometry(),
        platform::twipsToPixels(4080, 3240, 1335, 375, platform::twipsPerPixel(dpi)));
    // Controls of the frame are placed inside it.
    EXPECT_EQ(control<QWidget>("txtPort")->geometry(),
        platform::twipsToPixels(3600, 1320, 1695, 315, platform::twipsPerPixel(dpi)));
    // geometry() is relative to the parent, so the position above is right only if that parent is
    // the frame.
    EXPECT_EQ(control<QWidget>("txtPort")->parentWidget(), control<QWidget>("Frame1"));
}

TEST_F(OptionsDialog, EveryCaptionFitsItsControlInBothLanguages)
{
    for (const qint16 language : { qint16(1000), qint16(2000) }) {
        SCOPED_TRACE(language);
        state.giLang = language;
        open();
        const QRect frame = control<QWidget>("Frame1")->contentsRect();
        for (const char *name : { "lblLangue", "lblRepTravail", "lblIP", "lblPort", "chkSelection",
                 "chkSauve", "cmdOK", "cmdCancel", "cmdDefault" }) {
            SCOPED_TRACE(name);
            QWidget *widget = control<QWidget>(name);
            // sizeHint gives the width the caption needs in the current font, so a longer
            // translation shows up here.
            EXPECT_GE(widget->width(), widget->sizeHint().width()) << "caption cut short";
            if (widget->parentWidget() == control<QWidget>("Frame1")) {
                EXPECT_TRUE(frame.contains(widget->geometry())) << "sticks out of the frame";
            }
        }
    }
}

TEST_F(OptionsDialog, CancelOrClosingStoresNothing)
{
    const std::function<void(OptionsDialog &)> ends[] = {
        [](OptionsDialog &t) { t.click("cmdCancel"); },
        [](OptionsDialog &t) { t.dialog->close(); },
        [](OptionsDialog &t) { QTest::keyClick(t.dialog.get(), Qt::Key_Escape); },
    };
    const Settings before = settings();
    for (std::size_t i = 0; i < std::size(ends); ++i) {
        SCOPED_TRACE(i);
        open();
        // Each control gets a value unlike the stored one, so a setting written by mistake would
        // show in the comparison: the language goes from 1000 to 2000, chkSelection from 0 to 1,
        // chkSauve from 1 to 0.
        control<QComboBox>("cmbLangue")->setCurrentIndex(1);
        control<QLineEdit>("txtRepTravail")->setText(otherDir);
        control<QCheckBox>("chkSelection")->setChecked(true);
        control<QCheckBox>("chkSauve")->setChecked(false);
        control<QLineEdit>("txtIP")->setText(QStringLiteral("10.0.0.9"));
        setPort(QStringLiteral("4000"));
        ends[i](*this);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
        EXPECT_TRUE(settings() == before);
    }
}

TEST_F(OptionsDialog, OkStoresEveryControlInMemory)
{
    open();
    control<QComboBox>("cmbLangue")->setCurrentIndex(1);
    typeDirectory(otherDir);
    click("chkSelection"); // the directory is checked as the focus leaves it
    click("chkSauve");
    control<QLineEdit>("txtIP")->setText(QStringLiteral("10.0.0.9"));
    setPort(QStringLiteral("4000"));
    click("cmdOK");

    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // In the order of Settings: list item 1 is language 2000, the checked chkSelection gives 1 and
    // the unchecked chkSauve gives 0.
    const Settings expected { 2000, otherDir, 1, 0, QStringLiteral("10.0.0.9"), 4000 };
    EXPECT_TRUE(settings() == expected);
    // One entry only: the check ran when the focus went to chkSelection, and cmdOK did not repeat
    // it.
    EXPECT_EQ(checked, QStringList { otherDir + marker });
    // Strings read from now on are English.
    EXPECT_EQ(state.str(140), QStringLiteral("Cancel"));
    EXPECT_TRUE(prompter.asked().empty());
}

TEST_F(OptionsDialog, ReadsThePortLenientlyAndRefusesATextThatIsNoPort)
{
    struct Case
    {
        const char *text;
        int port; // 0: refused
    };
    const Case cases[] = {
        { "2001", 2001 },
        { "2001.5", 2002 }, // halves go to the even neighbour
        { "2002.5", 2002 },
        { " 20\t01\n", 2001 }, // blanks, tabs and line feeds anywhere are ignored
        { "2001abc", 2001 }, // reading stops at the first character that cannot continue the number
        { "40000", 40000 }, // a valid TCP port beyond the old 16-bit setting
        { "65535", 65535 },
        { "", 0 },
        { "abc", 0 },
        { "0", 0 },
        { "65536", 0 },
        { "-21", 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // A case that passes stores its port and language, so both are put back and the old
        // messages dropped before the next dialog opens.
        prompter.clear();
        state.giPort = 2001;
        state.giLang = 1000;
        open();
        // Changed along with the port to show that the settings are stored together or not at all:
        // a refused port leaves giLang at 1000.
        control<QComboBox>("cmbLangue")->setCurrentIndex(1);
        setPort(QString::fromUtf8(c.text));
        if (c.port == 0)
            prompter.expectMessage(Answer::Ok);
        click("cmdOK");
        if (c.port != 0) {
            EXPECT_FALSE(dialog->isVisible());
            EXPECT_EQ(state.giPort, c.port);
            EXPECT_EQ(state.giLang, 2000);
            EXPECT_TRUE(prompter.asked().empty());
        } else {
            // Refused: the clerk is told, nothing is stored, and the port box has the focus.
            EXPECT_TRUE(dialog->isVisible());
            ASSERT_EQ(prompter.texts().size(), 1);
            EXPECT_TRUE(prompter.texts().front().contains(QStringLiteral("65535")));
            EXPECT_EQ(state.giPort, 2001);
            EXPECT_EQ(state.giLang, 1000);
            EXPECT_EQ(QApplication::focusWidget(), control<QWidget>("txtPort"));
        }
    }
}

TEST_F(OptionsDialog, DefaultFillsTheServerBoxesOnlyOkStoresThem)
{
    open();
    click("cmdDefault");
    EXPECT_EQ(control<QLineEdit>("txtIP")->text(), QStringLiteral("localhost"));
    EXPECT_EQ(control<QLineEdit>("txtPort")->text(), QStringLiteral("2001"));
    EXPECT_EQ(state.gsIP, QStringLiteral("prices.example.net"));
    click("cmdCancel");
    EXPECT_EQ(state.gsIP, QStringLiteral("prices.example.net"));
    EXPECT_EQ(state.giPort, 2001);

    // While 2001 was stored, the port could not show whether OK writes it; starting from 4000, the
    // change to the default becomes visible.
    state.giPort = 4000;
    open();
    click("cmdDefault");
    click("cmdOK");
    EXPECT_EQ(state.gsIP, QStringLiteral("localhost"));
    EXPECT_EQ(state.giPort, 2001);
}

TEST_F(OptionsDialog, DirectoryMustHoldTheMarkerFile)
{
    struct Case
    {
        QString text;
        bool passes;
    };
    // The second text asks for a file in the root whose name begins with QDQD, and the empty text
    // asks for the bare marker name; neither is in existing.
    const Case cases[] = {
        { workDir, true },
        { QStringLiteral("C:\\QDQD"), false }, // no trailing backslash: the marker name is appended directly
        { QStringLiteral("C:\\NOWHERE\\"), false },
        { QString(), false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        prompter.clear();
        checked.clear();
        state.gvRepTravail = otherDir;
        open();
        typeDirectory(c.text);
        if (!c.passes)
            prompter.expectMessage(Answer::Ok);
        click("cmdOK");
        // One check in both outcomes: bringing the focus back after a failure does not start
        // another.
        EXPECT_EQ(checked, QStringList { c.text + marker });
        if (c.passes) {
            EXPECT_FALSE(dialog->isVisible());
            EXPECT_EQ(state.gvRepTravail, c.text);
            EXPECT_TRUE(prompter.asked().empty());
        } else {
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_EQ(QApplication::focusWidget(), control<QWidget>("txtRepTravail"));
            EXPECT_EQ(prompter.texts(), QStringList { QStringLiteral("Répertoire invalide.") });
            EXPECT_TRUE(prompter.asked().front().title.isEmpty()); // under the application title
            EXPECT_EQ(state.gvRepTravail, otherDir);
        }
    }
}

TEST_F(OptionsDialog, EveryWayOutOfTheDirectoryBoxRunsTheCheck)
{
    // Each way the focus can leave the box, and what it would have done had the check passed.
    struct Way
    {
        const char *name;
        std::function<void(OptionsDialog &)> leave;
        std::function<bool(OptionsDialog &)> wentAhead;
    };
    // leave runs twice in a round, first with a directory that fails and then with one that
    // passes; wentAhead must be false after the first and true after the second. It therefore
    // looks for an effect that a newly opened dialog does not show yet.
    const Way ways[] = {
        { "OK", [](OptionsDialog &t) { t.click("cmdOK"); },
            [](OptionsDialog &t) { return !t.dialog->isVisible(); } },
        { "Cancel", [](OptionsDialog &t) { t.click("cmdCancel"); },
            [](OptionsDialog &t) { return !t.dialog->isVisible(); } },
        { "Default", [](OptionsDialog &t) { t.click("cmdDefault"); },
            [](OptionsDialog &t) {
                // open() fills this box from gsIP, which stays prices.example.net in each round,
                // so localhost can only come from cmdDefault.
                return t.control<QLineEdit>("txtIP")->text() == QStringLiteral("localhost");
            } },
        { "check box", [](OptionsDialog &t) { t.click("chkSelection"); },
            [](OptionsDialog &t) { return t.control<QCheckBox>("chkSelection")->isChecked(); } },
        { "language list", [](OptionsDialog &t) { t.click("cmbLangue"); },
            [](OptionsDialog &t) {
                // Opening the list changes no setting, so the only sign is that the focus has left
                // the directory box.
                return QApplication::focusWidget() != t.control<QWidget>("txtRepTravail");
            } },
        { "Tab", [](OptionsDialog &t) { QTest::keyClick(t.control<QWidget>("txtRepTravail"), Qt::Key_Tab); },
            [](OptionsDialog &t) { return QApplication::focusWidget() == t.control<QWidget>("txtIP"); } },
        { "Enter",
            [](OptionsDialog &t) { QTest::keyClick(t.control<QWidget>("txtRepTravail"), Qt::Key_Return); },
            [](OptionsDialog &t) { return !t.dialog->isVisible(); } },
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        prompter.clear();
        open();
        typeDirectory(QStringLiteral("C:\\QDQD"));
        prompter.expectMessage(Answer::Ok);
        way.leave(*this);
        EXPECT_EQ(prompter.asked().size(), 1u);
        EXPECT_FALSE(way.wentAhead(*this));
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), control<QWidget>("txtRepTravail"));
        EXPECT_EQ(state.gvRepTravail, workDir);

        // Mended, the same way out goes ahead without a word.
        QTest::keyClick(control<QWidget>("txtRepTravail"), Qt::Key_Backslash);
        // The backslash has turned "C:\QDQD" into workDir, whose marker is in existing. The
        // message count stays at 1 because the prompter is not cleared in between.
        way.leave(*this);
        EXPECT_EQ(prompter.asked().size(), 1u);
        EXPECT_TRUE(way.wentAhead(*this));
        // The click may have left the language list open, and an open popup would catch the input
        // of the next round.
        control<QComboBox>("cmbLangue")->hidePopup();
        // OK, Cancel and Enter have closed the dialog by now; after the other ways it is still
        // open, and reject ends it without storing anything.
        if (dialog->isVisible())
            dialog->reject();
    }
}

TEST_F(OptionsDialog, WithoutItsOwnTestTheDirectoryIsLookedForOnTheStoreDrive)
{
    QTemporaryDir drive;
    ASSERT_TRUE(drive.isValid());
    ASSERT_TRUE(QDir(drive.path()).mkpath(QStringLiteral("qdqd")));
    // Created in lower case while the dialog asks for QDQD in capitals, so the lookup has to
    // ignore case, as Windows does.
    QFile markerFile(QDir(drive.path()).filePath(QStringLiteral("qdqd/") + marker.toLower()));
    ASSERT_TRUE(markerFile.open(QIODevice::WriteOnly));
    markerFile.close();
    platform::DriveMap drives;
    drives.setDrive(QLatin1Char('C'), drive.path());
    state.driveMap = &drives;
    // Differs from workDir, which is tried last, so the final check shows that OK stored the typed
    // directory.
    state.gvRepTravail = otherDir;

    for (const QString &text : { QStringLiteral("C:\\NOWHERE\\"), workDir }) {
        SCOPED_TRACE(text.toStdString());
        prompter.clear();
        // Built here and not by open(), which would hand over the fixture's own directory test.
        dialog = std::make_unique<FrmOptions>(state);
        dialog->show();
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        typeDirectory(text);
        const bool found = text == workDir;
        if (!found)
            prompter.expectMessage(Answer::Ok);
        click("cmdOK");
        EXPECT_EQ(dialog->isVisible(), !found);
        EXPECT_EQ(prompter.asked().size(), found ? 0u : 1u);
    }
    EXPECT_EQ(state.gvRepTravail, workDir);
}

TEST_F(OptionsDialog, DirectoryIsCheckedOnlyOnceTheFocusWasInIt)
{
    // A working directory that lost its marker does not keep the clerk from changing the port.
    state.gvRepTravail = QStringLiteral("C:\\GONE\\");
    open();
    // setText moves no focus and the dialog opens with the focus on cmdOK, so the directory box is
    // never entered.
    setPort(QStringLiteral("2002"));
    click("cmdOK");
    EXPECT_TRUE(checked.isEmpty());
    EXPECT_EQ(state.giPort, 2002);
    EXPECT_EQ(state.gvRepTravail, QStringLiteral("C:\\GONE\\"));
}

TEST_F(OptionsDialog, NoLanguageSelectedKeepsTheLanguage)
{
    state.giLang = 3000;
    open();
    click("cmdOK");
    EXPECT_EQ(state.giLang, 3000);
}

TEST(OptionsPort, PortFromText)
{
    EXPECT_EQ(startup::portFromText(QStringLiteral("2002.5")), 2002);
    EXPECT_EQ(startup::portFromText(QStringLiteral("1e3")), 1000);
    // Rounds to 0, which is below the lowest valid port, 1.
    EXPECT_EQ(startup::portFromText(QStringLiteral("0.4")), std::nullopt);
    EXPECT_EQ(startup::portFromText(QStringLiteral("65535.5")), std::nullopt); // rounds to 65536
    // 1500 lies midway between 1000, item 0, and 2000, item 1, and goes to the even item 0. 2500
    // lies midway between items 1 and 2 and goes to 2, which the list of two does not have, so the
    // result is -1.
    EXPECT_EQ(startup::languageItem(1500), 0); // halves to even
    EXPECT_EQ(startup::languageItem(2500), -1);
}

} // namespace

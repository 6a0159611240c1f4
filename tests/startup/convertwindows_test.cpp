/*
 * Runs the conversion through the overload without a host, so progress, frame unloading and errors
 * reach the windows connected to AppState. One store serves three runs in turn: a normal one that
 * succeeds, a full one that sets gbClosing, and one without a connection. Each window or hook is
 * connected before the run that needs it.
 */
#include "startup/convert.h"

#include "convertfixture.h"
#include "startup/ui/frmsplash.h"
#include "startup/ui/mdifrmmain.h"

#include <gtest/gtest.h>

namespace {

using namespace convertfixture;

// The running program's windows: the progress goes to the splash, the frame is unloaded, errors go
// to the error window with the contact line.
TEST(ConvertWindows, TheSplashTheFrameAndTheErrorWindowTakePart)
{
    Store store(
        { { "L1", "AB", true } }, { { "12", "A", true, { { 1, "AB" } }, {} }, { "7", "B", false, {}, {} } });
    store.openData();
    frmSplash splash(store.state);
    store.state.splashWindow = &splash;
    store.prompter.expectMessage(Answer::Ok);
    store.prompter.expectMessage(Answer::Ok);
    EXPECT_TRUE(Convert(store.state, ConvertMode::Normal));
    // The splash still shows the last text it was given, so this proves the progress ran to its
    // end.
    EXPECT_EQ(splash.status(), store.state.str(73) + QStringLiteral("...100%"));

    MDIfrmMain frame(store.state);
    frame.show();
    store.state.unloadFrame = [&frame] { frame.unload(); };
    store.prompter.expectMessage(Answer::Ok); // string 133
    EXPECT_FALSE(Convert(store.state, ConvertMode::Full));
    EXPECT_TRUE(store.state.gbClosing);
    EXPECT_FALSE(frame.isVisible()) << "the frame was unloaded";

    QStringList shown;
    store.state.showErrorWindow = [&shown](const QString &text) { shown.append(text); };
    store.state.gvContact = QStringLiteral("Contact line");
    // Taking the connection away forces the error path.
    store.state.gcnListes.reset();
    store.prompter.expectMessage(Answer::Ok);
    EXPECT_FALSE(Convert(store.state, ConvertMode::Full));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.front().startsWith(QStringLiteral("errConvert: \n") + store.state.str(137)));
    EXPECT_TRUE(shown.front().endsWith(QStringLiteral("Contact line")));
}

} // namespace

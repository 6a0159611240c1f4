// Offscreen pictures of the main window inside its frame, over a store with lists and catalogues in
// every state, in French and in English.
//   workspace_shots <directory>
#include "platform/wait.h"
#include "startup/appstate.h"
#include "startup/ui/mdifrmmain.h"
#include "storefixture.h"
#include "workspace/ui/frmmain.h"
#include "workspace/ui/workspacetree.h"
#include "workspace/workspacemodel.h"
#if __has_include("workspace/ui/configpanel.h")
#include "workspace/ui/configpanel.h"
// Defined only when the panel's header can be found, so the pictures still build without it, and
// shoot() then installs no panel.
#define SHOTS_HAVE_PANEL 1
#endif

#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>

namespace {

using storefixture::Catalogue;
using storefixture::List;

// Replaces whatever both vectors held. Dates are offsets from one reading of today, so a record
// keeps its distance from the day of the run: "Jouets" is dated 40 days ahead whenever this runs.
void fill(std::vector<List> &lists, std::vector<Catalogue> &catalogues)
{
    const QDate today = QDate::currentDate();
    // A default-constructed QDate is null and stands for a missing date in the records below.
    const QDate none;
    lists = {
        { "Acier inoxydable", "101", true, today.addDays(-30), today.addDays(-30), "ACI", "FERRONNERIE",
            "1;" },
        { "Boulons et écrous", "102", true, today.addDays(-10), today.addDays(-40), "BOU", "QUINCAILLERIE",
            "1;2;" },
        { "Câbles électriques", "103", true, today.addDays(-5), none, "ELE", "ELECTRICITE", "2;" },
        { "Divers sans groupe", "104", true, none, today.addDays(-2), "", "", "" },
        { "Équipement de jardin", "105", true, today.addDays(12), today.addDays(-50), "JAR", "JARDIN", "" },
        { "Fenêtres et portes", "106", false, today.addDays(-3), none, "FEN", "MENUISERIE", "" },
        { "Gazon et semences", "107", std::nullopt, today, today, "GAZ", "", "" },
        { "Huiles et lubrifiants", "108", true, none, none, "HUI", "AUTOMOBILE", "2;" },
        { "Isolants", "109", true, today.addDays(-7), today.addDays(-7), "ISO", "", "1;" },
        { "Jouets", "110", true, today.addDays(40), none, "JOU", "SAISONNIER", "" },
    };
    catalogues = {
        { "1", "Catalogue général", true, today.addDays(-30), today.addDays(-30) },
        { "2", "Électricité et plomberie", true, today.addDays(-3), none },
        { "3", "Peinture", true, today.addDays(-9), today.addDays(-9) },
        { "4", "Saisonnier", false, today, none },
        { "12", "Outillage", true, today, none },
    };
}

// Lets the window handle what the last step posted (layouts, the trees' delayed item layout) before
// it is grabbed: the event loop runs until a timer queued behind those events fires.
void settle()
{
    QTimer behind;
    behind.setSingleShot(true);
    platform::SignalWait wait;
    // Connected before the timer starts, and the timer can only fire from the event loop, so the
    // timeout cannot be missed; exec() is given no time limit here.
    wait.on(&behind, &QTimer::timeout);
    behind.start(0);
    wait.exec();
}

// Takes the four pictures for one language, on a state, model and store of its own, so nothing
// carries over to the next call. Returns false only when the store cannot be written or opened; a
// picture that fails to save is reported on stderr and the rest still follow.
bool shoot(qint16 lang, const QString &directory)
{
    startup::AppState state;
    workspace::WorkspaceModel model;
    state.giLang = lang;
    state.gsngWidth = 0.56f;
    state.gsngHeight = 0.37f;
    storefixture::Store store;
    std::vector<List> lists;
    std::vector<Catalogue> catalogues;
    fill(lists, catalogues);
    QString error;
    if (!store.write(lists, catalogues, &error) || !store.open(state, &error)) {
        std::fprintf(stderr, "store: %s\n", qPrintable(error));
        return false;
    }
    // Declared after the state, model and store, so it is destroyed before them.
    startup::MDIfrmMain frame(state);
    const QRect area(0, 0, 1280, 800);
    workspace::FrmMainServices services;
    services.workArea = [area] { return area; };
    auto *window = new workspace::frmMain(state, model, services);
#ifdef SHOTS_HAVE_PANEL
    window->setConfigPanel(new workspace::ConfigPanel(*window, state));
#endif
    frame.setMainWindow(window);
    // Loading comes before the frame is shown and activation after it, with the posted events
    // handled in between, so Form_Activate runs on a window already laid out.
    window->Form_Load();
    frame.show();
    QApplication::setActiveWindow(&frame);
    settle();
    window->Form_Activate();
    settle();

    const QString language = lang == 1000 ? QStringLiteral("fr") : QStringLiteral("en");
    // Settles first, so callers can switch tabs and save at once. With lang 1000, "activated"
    // becomes mainwin-fr-activated.png.
    const auto save = [&](const char *name) {
        settle();
        const QString path = QDir(directory).filePath(
            QStringLiteral("mainwin-%1-%2.png").arg(language, QLatin1String(name)));
        if (!frame.grab().save(path))
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        else
            std::printf("%s\n", qPrintable(path));
    };
    for (int i = 0; i < window->tvwCat(0)->topLevelItemCount(); ++i)
        window->tvwCat(0)->expandItem(window->tvwCat(0)->topLevelItem(i));
    // The click handler is called directly because no mouse event is sent; the item is then made
    // current as well. The store must give this tree at least two top-level items, since index 1
    // is the second.
    window->NodeClick(0, window->tvwList(0)->topLevelItem(1));
    window->tvwList(0)->setCurrentItem(window->tvwList(0)->topLevelItem(1));
    save("activated");
    // Tab choices carry over from one picture to the next: "to-come" still shows tbsInfo at index
    // 1, and "deactivated" keeps tbsCat at index 1.
    window->tbsList()->setCurrentIndex(1);
    window->tbsInfo()->setCurrentIndex(1);
    save("to-update");
    window->tbsList()->setCurrentIndex(2);
    window->tbsCat()->setCurrentIndex(1);
    save("to-come");
    window->tbsList()->setCurrentIndex(3);
    window->tbsInfo()->setCurrentIndex(3);
    save("deactivated");
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // Must precede QApplication, which picks its platform plugin when constructed. A value already
    // set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString directory = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(directory);
    // English is not attempted when French returns false, and the exit code is then 1.
    return shoot(1000, directory) && shoot(2000, directory) ? 0 : 1;
}

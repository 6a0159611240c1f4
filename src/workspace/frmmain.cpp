/*
 * Builds the main window in code and turns its tree, tab, strip and splitter events into moves of
 * the shared recordsets and changes of the application state. A list node's key carries the
 * position of its record, so the trees must be rebuilt whenever the recordset's order changes.
 * Loading fills the catalogue trees before the list trees, because lists are also hung under
 * catalogue nodes. Geometry is kept in twips and turned into pixels only when a widget is placed.
 * Closing first asks, then lets go of the socket, the settings and the data in that order.
 */
#include "workspace/frmmain.h"

#include "dbase/recordset.h"
#include "platform/prompter.h"
#include "platform/wait.h"
#include "resources/cursors.h"
#include "startup/appstate.h"
#include "startup/modmain.h"
#include "startup/pricetables.h"
#include "workspace/captions.h"
#include "workspace/configpanel.h"
#include "workspace/liststate.h"
#include "workspace/pictures.h"
#include "workspace/treekeys.h"
#include "workspace/treeplan.h"
#include "workspace/workspacetree.h"

#include <QAbstractButton>
#include <QAbstractSocket>
#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QWindow>

#include <cmath>
#include <exception>
#include <stdexcept>

namespace workspace {

namespace {

Q_LOGGING_CATEGORY(lcWorkspace, "tornbelle.workspace")

// Error numbers the messages show for the conditions the trees react to.
constexpr int errClosedRecordset = 3704;
constexpr int errNoControl = 340;

// Gives names such as "lblMenu(4)", the form the caption table uses, so findChild can reach the
// elements of a control array.
QString arrayName(const char *name, int index)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}

const QString closedRecordsetText = QStringLiteral("Operation is not allowed when the object is closed.");

// A failure with the error number its message shows.
class NumberedError : public std::runtime_error
{
public:
    NumberedError(int number, const QString &text)
        : std::runtime_error(text.toStdString())
        , m_number(number)
    {
    }
    int number() const { return m_number; }

private:
    int m_number;
};

bool recordsetOpen(const std::unique_ptr<dbase::Recordset> &recordset)
{
    return recordset && recordset->isOpen();
}

// Fixed-width fields come padded with blanks; without this, comparisons and captions would carry
// the padding along.
QString fieldText(const dbase::Value &value)
{
    QString text = value.toString();
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

QIcon pictureIcon(TreePicture picture)
{
    // The icons are made on the first call and then shared, so a rebuild with many nodes does not
    // draw the pictures again.
    static const QIcon closedBook(treePicture(TreePicture::ClosedBook));
    static const QIcon openBook(treePicture(TreePicture::OpenBook));
    static const QIcon sheet(treePicture(TreePicture::TableSheet));
    switch (picture) {
    case TreePicture::ClosedBook:
        return closedBook;
    case TreePicture::OpenBook:
        return openBook;
    case TreePicture::TableSheet:
        break;
    }
    return sheet;
}

// The tree's selected node: its current node while that is selected, else none.
QTreeWidgetItem *selectedNode(const QTreeWidget *tree)
{
    // A tree can keep a current node that is not selected; such a node must not count as the
    // clerk's choice.
    QTreeWidgetItem *current = tree->currentItem();
    return current && current->isSelected() ? current : nullptr;
}

QString describe(const std::exception &e)
{
    return QString::fromLocal8Bit(e.what());
}

QRect pixelRect(const TwipRect &r, double tppX, double tppY)
{
    return QRect(twipsToPixels(r.left, tppX), twipsToPixels(r.top, tppY), twipsToPixels(r.width, tppX),
        twipsToPixels(r.height, tppY));
}

// Packs the buttons into bits, 1 left, 2 right and 4 middle, so left and right together give 3.
int mouseMask(Qt::MouseButtons buttons)
{
    int mask = 0;
    if (buttons & Qt::LeftButton)
        mask |= 1;
    if (buttons & Qt::RightButton)
        mask |= 2;
    if (buttons & Qt::MiddleButton)
        mask |= 4;
    return mask;
}

// Strip geometry in twips: the buttons' left edges and the caption labels' left edges and widths.
struct StripPlace
{
    int button;
    int left;
};
// Two places hold two buttons each: 1 and 4 at 1320, 6 and 5 at 3240. The one later in this list
// is created later and so lies on top; hiding 4 uncovers 1, and hiding 5 uncovers 6. Changing the
// order here would change which button the clerk sees.
constexpr StripPlace stripButtons[]
    = { { 0, 360 }, { 1, 1320 }, { 4, 1320 }, { 2, 2280 }, { 6, 3240 }, { 5, 3240 }, { 3, 4200 } };
struct StripCaption
{
    int label;
    int left;
    int width;
};
// The label numbers do not follow the button numbers: label 3 stands under button 2, label 4 under
// buttons 5 and 6, and label 2 under button 3.
constexpr StripCaption stripCaptions[]
    = { { 0, 135, 1095 }, { 1, 1215, 960 }, { 3, 2175, 855 }, { 4, 3135, 855 }, { 2, 4095, 855 } };

// The tabbed area's pages begin under its tab row; the layout's tops count from the area's top.
constexpr int infoTabRowTwips = 360;

} // namespace

frmMain::frmMain(startup::AppState &state, FrmMainServices services, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("frmMain"));
    buildStrip();
    buildPanes();
}

frmMain::~frmMain() = default;

// ---- Construction ----

void frmMain::buildStrip()
{
    m_picture1 = new QWidget(this);
    m_picture1->setObjectName(QStringLiteral("Picture1"));
    m_picture1->setAutoFillBackground(true);
    QPalette white = m_picture1->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_picture1->setPalette(white);
    const double tx = twipsPerPixelX();
    const double ty = twipsPerPixelY();
    // At 96 dots per inch a pixel is 15 twips, so 600 twips give a square of 40 pixels.
    const int side = twipsToPixels(600, tx);
    for (const StripPlace &place : stripButtons) {
        auto *button = new QLabel(m_picture1);
        button->setObjectName(arrayName("picMenu", place.button));
        button->setPixmap(stripPicture(place.button, side));
        button->setGeometry(twipsToPixels(place.left, tx), 0, side, twipsToPixels(600, ty));
        button->setFrameShape(QFrame::NoFrame);
        // A strip button takes the focus when pressed, so the focus that comes back to the list
        // tree after its command counts as the tree getting the focus.
        button->setFocusPolicy(Qt::ClickFocus);
        // The buttons are plain labels without a click signal; eventFilter turns their mouse
        // presses and releases into strip commands.
        button->installEventFilter(this);
        m_picMenu[std::size_t(place.button)] = button;
    }
    for (const StripCaption &caption : stripCaptions) {
        auto *label = new QLabel(m_picture1);
        label->setObjectName(arrayName("lblMenu", caption.label));
        QFont small = label->font();
        small.setPointSizeF(8); // the captions share the strip's narrow columns
        label->setFont(small);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setGeometry(twipsToPixels(caption.left, tx), twipsToPixels(630, ty),
            twipsToPixels(caption.width, tx), twipsToPixels(255, ty));
        m_lblMenu[std::size_t(caption.label)] = label;
    }
}

void frmMain::buildPanes()
{
    const QColor paneColour = fromWindowsColour(wincolour::paneBackground);
    for (int i = 0; i < 3; ++i) {
        auto *pane = new QWidget(this);
        pane->setObjectName(arrayName("picForm", i));
        if (i < 2) {
            pane->setAutoFillBackground(true);
            QPalette palette = pane->palette();
            palette.setColor(QPalette::Window, paneColour);
            pane->setPalette(palette);
        }
        m_picForm[std::size_t(i)] = pane;
    }
    for (int i = 0; i < 2; ++i) {
        auto *bar = new QWidget(this);
        bar->setObjectName(arrayName("picSplitter", i));
        bar->setAutoFillBackground(true);
        bar->setCursor(i == 0 ? Qt::SizeHorCursor : Qt::SizeVerCursor);
        // The bars have no drag logic of their own either; eventFilter feeds their mouse events to
        // the splitter handlers.
        bar->installEventFilter(this);
        m_picSplitter[std::size_t(i)] = bar;
    }

    // Pane 0: the list tab strip, the header strip and the four list trees.
    m_tbsList = new QTabWidget(m_picForm[0]);
    m_tbsList->setObjectName(QStringLiteral("tbsList"));
    for (int i = 0; i < 4; ++i)
        m_tbsList->addTab(new QWidget, QString());
    m_picTvw = new QWidget(m_picForm[0]);
    m_picTvw->setObjectName(QStringLiteral("picTvw"));
    m_lblTvw = new QLabel(m_picTvw);
    m_lblTvw->setObjectName(QStringLiteral("lblTvw"));
    m_lblTvw->move(0, 0);
    for (int i = 0; i < 4; ++i) {
        // The tree is a child of the pane, not of a tab page. The pages stay empty, the trees lie
        // over them in one shared place, and tbsList_Click decides which one is visible.
        auto *tree = new WorkspaceTree(m_picForm[0]);
        tree->setObjectName(arrayName("tvwList", i));
        tree->setRootIsDecorated(false); // the list trees hold no children
        tree->setVisible(false);
        m_tvwList[std::size_t(i)] = tree;
        // A node is loaded either on mouse release or, while moving by keyboard, when the current
        // node changes. The press clears the keyboard flag, so the change of current node that a
        // click causes does not load the list a second time.
        connect(tree, &WorkspaceTree::mousePressed, this,
            [this](Qt::MouseButtons, const QPoint &) { m_blnKeyNav = false; });
        connect(
            tree, &WorkspaceTree::mouseReleased, this, [this, i, tree](Qt::MouseButton, const QPoint &pos) {
                // The node under the pointer becomes the selection and is loaded; over no node the
                // selection stays and nothing is loaded.
                QTreeWidgetItem *under = tree->itemAt(pos);
                tree->setCurrentNode(under);
                NodeClick(i, under);
            });
        // The space bar ticks a node rather than moving to another, so it does not start keyboard
        // navigation.
        connect(tree, &WorkspaceTree::keyPressed, this, [this](int key) {
            if (key != Qt::Key_Space)
                m_blnKeyNav = true;
        });
        connect(tree, &QTreeWidget::currentItemChanged, this,
            [this, i](QTreeWidgetItem *current, QTreeWidgetItem *) {
                if (m_blnKeyNav)
                    NodeClick(i, current);
            });
        // Qt sends itemChanged for colours, pictures and ticks set by code as well; takeUserToggle
        // lets through only the clerk's own ticks.
        connect(tree, &QTreeWidget::itemChanged, this, [this, i, tree](QTreeWidgetItem *item, int) {
            if (tree->takeUserToggle(item))
                tvwList_NodeCheck(i, item);
        });
        connect(tree, &WorkspaceTree::focusGained, this, [this, i]() { tvwList_GotFocus(i); });
    }
    // Connected after the tabs were added, because the first added tab becomes current and would
    // otherwise call the handler during construction. The handler counts tabs from 1, the signal
    // from 0.
    connect(m_tbsList, &QTabWidget::currentChanged, this, [this](int index) { tbsList_Click(index + 1); });

    // Pane 1: the catalogue tab strip and the two catalogue trees.
    m_tbsCat = new QTabWidget(m_picForm[1]);
    m_tbsCat->setObjectName(QStringLiteral("tbsCat"));
    for (int i = 0; i < 2; ++i)
        m_tbsCat->addTab(new QWidget, QString());
    for (int i = 0; i < 2; ++i) {
        auto *tree = new WorkspaceTree(m_picForm[1]);
        tree->setObjectName(arrayName("tvwCat", i));
        tree->setVisible(false);
        m_tvwCat[std::size_t(i)] = tree;
        // Each catalogue tree has its own keyboard flag. The lambdas share it through the pointer,
        // which keeps it alive as long as their connections.
        auto keyNav = std::make_shared<bool>(false);
        connect(tree, &WorkspaceTree::mousePressed, this,
            [keyNav](Qt::MouseButtons, const QPoint &) { *keyNav = false; });
        connect(tree, &WorkspaceTree::keyPressed, this, [keyNav](int) { *keyNav = true; });
        connect(
            tree, &WorkspaceTree::mouseReleased, this, [this, i, tree](Qt::MouseButton, const QPoint &pos) {
                // Unlike in the list trees, a release over empty space does nothing here, and the
                // strip keeps the state of the last clicked node.
                if (QTreeWidgetItem *under = tree->itemAt(pos))
                    tvwCat_NodeClick(i, under);
            });
        connect(tree, &QTreeWidget::currentItemChanged, this,
            [this, i, keyNav](QTreeWidgetItem *current, QTreeWidgetItem *) {
                if (*keyNav && current)
                    tvwCat_NodeClick(i, current);
            });
        connect(tree, &QTreeWidget::itemChanged, this, [this, i, tree](QTreeWidgetItem *item, int) {
            if (tree->takeUserToggle(item))
                tvwCat_NodeCheck(i, item);
        });
        // A catalogue that holds lists shows the open book while expanded, the closed one otherwise.
        // Nodes without children (an expand-all reaches them too) keep their picture.
        connect(tree, &QTreeWidget::itemExpanded, this, [tree](QTreeWidgetItem *item) {
            if (item->childCount() > 0)
                tree->setPicture(item, pictureIcon(TreePicture::OpenBook));
        });
        connect(tree, &QTreeWidget::itemCollapsed, this, [tree](QTreeWidgetItem *item) {
            if (item->childCount() > 0)
                tree->setPicture(item, pictureIcon(TreePicture::ClosedBook));
        });
        connect(tree, &WorkspaceTree::focusGained, this, [this, i]() { tvwCat_GotFocus(i); });
    }
    connect(m_tbsCat, &QTabWidget::currentChanged, this, [this](int index) { tbsCat_Click(index + 1); });

    // Pane 2: the information area and its four pages.
    m_tbsInfo = new QTabWidget(m_picForm[2]);
    m_tbsInfo->setObjectName(QStringLiteral("tbsInfo"));
    // The order fixes the page numbers that downloadTab, configurationTab, bulletinsTab and
    // partsTab rely on, as do the direct jumps to pages 0 and 3.
    const char *pageNames[] = { "tabDownload", "tabConfiguration", "tabBulletins", "tabParts" };
    for (const char *name : pageNames) {
        auto *page = new QWidget;
        page->setObjectName(QLatin1String(name));
        m_tbsInfo->addTab(page, QString());
    }
    m_lblConfig1 = new QLabel(configurationTab());
    m_lblConfig1->setObjectName(QStringLiteral("lblConfig(1)"));
    m_lblRecherche = new QLabel(partsTab());
    m_lblRecherche->setObjectName(QStringLiteral("lblRecherche"));
}

QWidget *frmMain::downloadTab() const
{
    return m_tbsInfo->widget(0);
}
QWidget *frmMain::configurationTab() const
{
    return m_tbsInfo->widget(1);
}
QWidget *frmMain::bulletinsTab() const
{
    return m_tbsInfo->widget(2);
}
QWidget *frmMain::partsTab() const
{
    return m_tbsInfo->widget(3);
}

void frmMain::setConfigPanel(ConfigPanel *panel)
{
    // Passing null only forgets the panel; the scroll area and the widget in it stay as they are.
    m_configPanel = panel;
    if (panel) {
        // The panel sits in a scroll area of the tab: when the pane leaves it less room than its
        // controls take, the clerk scrolls to the rest instead of losing it under the pane's edge.
        if (!m_scrConfig) {
            m_scrConfig = new QScrollArea(configurationTab());
            m_scrConfig->setObjectName(QStringLiteral("scrConfig"));
            m_scrConfig->setFrameShape(QFrame::NoFrame);
            m_scrConfig->setWidgetResizable(true);
            m_scrConfig->viewport()->setAutoFillBackground(false);
        } else if (QWidget *previous = m_scrConfig->takeWidget()) {
            // takeWidget hands the old panel over without a parent. Putting it under the tab keeps
            // it owned, and hiding it keeps it from lying over the new one.
            previous->setParent(configurationTab());
            previous->setVisible(false);
        }
        m_scrConfig->setWidget(panel);
        panel->setAutoFillBackground(false); // the tab's own background shows through
        panel->setVisible(true);
        applyLayout();
    }
}

void frmMain::MPSetupConfig(bool blnOn)
{
    if (m_configPanel)
        m_configPanel->MPSetupConfig(blnOn);
}

double frmMain::twipsPerPixelX() const
{
    const QScreen *s = screen();
    // Without a screen 96 dots per inch are assumed, which gives 15 twips per pixel.
    return twipsPerPixel(s ? s->logicalDotsPerInchX() : 96.0);
}

double frmMain::twipsPerPixelY() const
{
    const QScreen *s = screen();
    return twipsPerPixel(s ? s->logicalDotsPerInchY() : 96.0);
}

void frmMain::showError(const QString &text)
{
    // Logged first, so the failure leaves a trace even when no prompter is there to show it.
    qCWarning(lcWorkspace) << text;
    if (m_state.prompter)
        m_state.prompter->message(text, m_state.str(0), platform::Prompter::Buttons::Ok);
}

// ---- Life cycle ----

void frmMain::Form_Load()
{
    // Each step of loading is guarded separately: a failure is shown and the following steps still
    // run. It also sets gbClosing, which makes queryUnload skip its question when the window is
    // closed later.
    const auto step = [this](const auto &body) {
        try {
            body();
        } catch (const std::exception &e) {
            showError(QStringLiteral("ErrForm: %1%2\n%3")
                          .arg(51)
                          .arg(QString::fromLocal8Bit(e.what()))
                          .arg(m_state.gvContact));
            m_state.gbClosing = true;
        }
    };
    step([this] {
        m_state.setAppTitle(m_state.str(0));
        QApplication::setApplicationDisplayName(m_state.str(0));
        setWindowTitle(m_state.str(0));
    });
    step([this] {
        lngChange = 0;
        intListTab = 0;
        intCatTab = 0;
        m_drag = SplitterDrag {};
    });
    step([this] {
        const QCursor hand = resources::pointingHandCursor();
        for (QWidget *button : m_picMenu) {
            // In update mode the strip stays visible but disabled, and eventFilter swallows the
            // clicks on it.
            button->setCursor(hand);
            if (m_state.gbUpdateMode)
                button->setEnabled(false);
        }
    });
    step([this] { Label(); });
    step([this] {
        if (m_services.setupEnv)
            m_services.setupEnv();
    });
    if (!m_state.gbUpdateMode) {
        step([this] {
            if (m_services.setupBulletin)
                m_services.setupBulletin();
        });
        // Must come before SetupList, which looks up catalogue nodes to hang the filed lists
        // under. With empty catalogue trees the first filed list would look like one without a
        // catalogue and start the full conversion.
        step([this] { SetupCat(); });
        step([this] { SetupList(); });
    } else {
        step([this] {
            for (int i = 0; i < 6; ++i)
                if (auto *choice = findChild<QWidget *>(arrayName("chkMAJ", i)))
                    choice->setEnabled(false);
            // No rebuild runs in update mode, and it is the rebuilds that show the trees; here
            // they are shown empty.
            tvwList(intListTab)->setVisible(true);
            tvwCat(intCatTab)->setVisible(true);
        });
    }
    // From here on activation and resizing lay the window out; events arriving earlier are passed
    // on without a layout.
    m_loaded = true;
}

void frmMain::Label()
{
    try {
        applyCaptions();
    } catch (const std::exception &e) {
        // The captions not yet set keep their design texts.
        showError(QStringLiteral("errLabel: ") + describe(e));
    }
}

void frmMain::applyCaptions()
{
    const auto str = [this](int n) { return m_state.str(n); };
    for (const CaptionRow &row : captionTable()) {
        const QString text = captionText(row, str);
        if (row.target == CaptionRow::Target::Tab) {
            // A strip that does not exist or has too few tabs is passed over, so one missing
            // control does not stop the remaining captions.
            if (auto *tabs = findChild<QTabWidget *>(row.control); tabs && row.tab < tabs->count())
                tabs->setTabText(row.tab, text);
            continue;
        }
        QWidget *control = findChild<QWidget *>(row.control);
        if (!control)
            continue;
        // Each kind of widget keeps its caption in a different property, so the kind decides the
        // call. A widget of none of these kinds gets the text as its window title.
        if (row.target == CaptionRow::Target::ToolTip)
            control->setToolTip(text);
        else if (auto *label = qobject_cast<QLabel *>(control))
            label->setText(text);
        else if (auto *button = qobject_cast<QAbstractButton *>(control))
            button->setText(text);
        else if (auto *frame = qobject_cast<QGroupBox *>(control))
            frame->setTitle(text);
        else
            control->setWindowTitle(text);
    }
}

bool frmMain::Form_QueryUnload()
{
    bool cancel = false;
    try {
        // The flag is passed by reference, so a refusal already decided survives an exception
        // thrown after it.
        queryUnload(cancel);
    } catch (const std::exception &e) {
        // The cancel flag keeps the value it had: the close goes on unless it was cancelled.
        showError(QStringLiteral("errQuery: ") + describe(e));
    }
    return cancel;
}

void frmMain::queryUnload(bool &cancel)
{
    // While the download button reads "Stop" a transfer runs: the close is refused, silently.
    if (auto *download = findChild<QAbstractButton *>(QStringLiteral("cmdOK"));
        download && download->text() == m_state.str(116)) {
        cancel = true;
        return;
    }
    // The panel is unbound and a pending change saved before the question is asked, so a yes finds
    // nothing left to store. A no binds the panel again; the refusal above returns before
    // unbinding and needs no such step.
    MPSetupConfig(false);
    if (lngChange != 0)
        SauveChange(lngChange);
    // gbClosing means the end is already decided, so nothing is asked. Without a prompter the
    // answer counts as yes.
    if (!m_state.gbClosing) {
        const auto answer = m_state.prompter
            ? m_state.prompter->message(m_state.str(35), m_state.str(0), platform::Prompter::Buttons::YesNo)
            : platform::Prompter::Answer::Yes;
        if (answer != platform::Prompter::Answer::Yes) {
            cancel = true;
            MPSetupConfig(true);
        }
    }
}

void frmMain::Form_Unload()
{
    try {
        // The socket goes first, so no transfer is still running when settings are saved and the
        // data is closed. A throw from one of these skips the ones after it and leads to
        // endProgram.
        if (m_services.closeSocket)
            m_services.closeSocket();
        else
            closeTransferSocket();
        if (m_services.saveSettings)
            m_services.saveSettings();
        if (!m_state.gbUpdateMode && m_services.closeData)
            m_services.closeData();
    } catch (const std::exception &e) {
        showError(QStringLiteral("errUnload: ") + describe(e));
        if (m_services.endProgram)
            m_services.endProgram();
    }
}

void frmMain::closeTransferSocket()
{
    auto *socket = findChild<QAbstractSocket *>(QStringLiteral("wsckEnvoi"));
    if (!socket)
        return;
    socket->close();
    // A socket still connecting or closing is waited for in the event loop until it reports
    // closed; socket events keep arriving meanwhile.
    while (socket->state() != QAbstractSocket::UnconnectedState) {
        // The state is tested again after each signal, because a change can lead to another
        // unfinished state, such as closing, before the socket is unconnected.
        platform::SignalWait wait;
        wait.on(socket, &QAbstractSocket::stateChanged);
        if (wait.exec() == platform::SignalWait::Outcome::Interrupted)
            break;
    }
}

bool frmMain::requestClose()
{
    // The question comes first, as Form_Unload closes things for good and must not run for a
    // refused close.
    if (Form_QueryUnload())
        return false;
    Form_Unload();
    return true;
}

void frmMain::closeEvent(QCloseEvent *event)
{
    if (requestClose())
        event->accept();
    else
        event->ignore();
}

bool frmMain::event(QEvent *event)
{
    // Every activation, not just the first, fits the window to the work area again and returns to
    // the first information page.
    if (event->type() == QEvent::WindowActivate && m_loaded)
        Form_Activate();
    return QWidget::event(event);
}

// ---- Layout ----

void frmMain::Form_Activate()
{
    const QRect work = m_services.workArea
        ? m_services.workArea()
        : (screen() ? screen()->availableGeometry() : QRect(0, 0, 800, 600));
    m_tbsInfo->setCurrentIndex(0);
    QWidget *top = window();
    const QRect frame = top->frameGeometry();
    const QRect inner = top->geometry();
    // setGeometry sets the area inside the frame, so the frame's thickness is taken off the work
    // area first. A work area 1920 pixels wide with 8 pixels of frame on each side leaves 1904.
    const QMargins margins(inner.left() - frame.left(), inner.top() - frame.top(),
        frame.right() - inner.right(), frame.bottom() - inner.bottom());
    const QRect target = work.marginsRemoved(margins);
    if (top->isWindow() && target.isValid())
        top->setGeometry(target);
    layoutFromStoredFractions();
}

void frmMain::layoutFromStoredFractions()
{
    const double tx = twipsPerPixelX();
    const double ty = twipsPerPixelY();
    QSize inner = size();
    // A window that has just been given its size may not have been resized yet.
    if (isWindow())
        inner = geometry().size();
    // The sizes must be in m_layout before layoutFromFractions runs, since it works out the panes
    // from them and the two stored fractions. Deriving the panes from fractions keeps their
    // proportions when the window is resized.
    m_layout.innerWidth = pixelsToTwips(inner.width(), tx);
    m_layout.innerHeight = pixelsToTwips(inner.height(), ty);
    // The bars' limits compare with the window's outer size: its frame included when it has one.
    const QSize outer = isWindow() ? frameGeometry().size() : inner;
    m_layout.outerWidth = pixelsToTwips(outer.width(), tx);
    m_layout.outerHeight = pixelsToTwips(outer.height(), ty);
    m_layout.twipsPerPixelY = int(std::lround(ty));
    if (m_configPanel)
        if (auto *frame = m_configPanel->findChild<QWidget *>(QStringLiteral("picFrame"))) {
            // A frame sized by its layout takes that size only once the layout has run.
            if (frame->layout())
                frame->layout()->activate();
            m_layout.picFrameWidth = pixelsToTwips(frame->width(), tx);
        }
    layoutFromFractions(m_layout, m_state.gsngWidth, m_state.gsngHeight);
    applyLayout();
}

void frmMain::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_loaded)
        layoutFromStoredFractions();
}

void frmMain::applyLayout()
{
    const double tx = twipsPerPixelX();
    const double ty = twipsPerPixelY();
    m_picture1->setGeometry(pixelRect(m_layout.picture1, tx, ty));
    for (int i = 0; i < 3; ++i) {
        m_picForm[std::size_t(i)]->setGeometry(pixelRect(m_layout.pane[std::size_t(i)], tx, ty));
        // Called by hand after each pane is placed; the panes are plain widgets and do not arrange
        // their contents themselves.
        picForm_Resize(i);
    }
}

void frmMain::picForm_Resize(int index)
{
    const double tx = twipsPerPixelX();
    const double ty = twipsPerPixelY();
    const TwipRect &pane = m_layout.pane[std::size_t(index)];
    const PaneContents contents = paneContents(index, pane.width, pane.height);
    if (index == 0) {
        m_tbsList->setGeometry(pixelRect(contents.tabStrip, tx, ty));
        for (WorkspaceTree *tree : m_tvwList) {
            tree->setGeometry(pixelRect(contents.trees, tx, ty));
            // The trees overlap the tab strip as siblings, so they are raised above it, and the
            // header is then raised above the trees. The other order would hide the column
            // captions.
            tree->raise();
        }
        m_picTvw->setGeometry(pixelRect(contents.header, tx, ty));
        m_picTvw->raise();
        m_lblTvw->resize(m_picTvw->size());
    } else if (index == 1) {
        m_tbsCat->setGeometry(pixelRect(contents.tabStrip, tx, ty));
        for (WorkspaceTree *tree : m_tvwCat) {
            tree->setGeometry(pixelRect(contents.trees, tx, ty));
            tree->raise();
        }
    } else {
        m_tbsInfo->setGeometry(pixelRect(contents.tabStrip, tx, ty));
        const auto inPage = [&](TwipRect r) {
            // Tops count from the top of the tabbed area, but widgets on a page count from below
            // the tab row: 600 becomes 240 twips, which is 16 pixels at 15 twips each. The
            // rectangle is a copy, so the layout itself is not shifted.
            r.top -= infoTabRowTwips;
            return pixelRect(r, tx, ty);
        };
        const TwipRect config = m_layout.picConfig;
        m_lblConfig1->setGeometry(inPage({ config.left, 600, config.width, 300 }));
        m_lblRecherche->setGeometry(inPage({ 120, 600, m_layout.lstPiecesWidth, 345 }));
        // The panel is found by name and may or may not sit in the scroll area. If it does, the
        // scroll area gets the rectangle, since it controls the size of the widget inside it.
        if (QWidget *panel = findChild<QWidget *>(QStringLiteral("picConfig"))) {
            auto *frame = panel->findChild<QWidget *>(QStringLiteral("picFrame"));
            if (frame)
                frame->move(twipsToPixels(m_layout.picFrameLeft, tx), 0);
            if (m_scrConfig && m_scrConfig->widget() == panel) {
                // The panel is never smaller than its frame: the scroll area shows the rest.
                if (frame) {
                    if (frame->layout())
                        frame->layout()->activate();
                    panel->setMinimumSize(frame->x() + frame->width(), frame->y() + frame->height());
                }
                m_scrConfig->setGeometry(inPage(config));
            } else {
                panel->setGeometry(inPage(config));
            }
        }
        // Only the height follows the pane; the width the widget already has is kept.
        if (auto *rtx = findChild<QWidget *>(QStringLiteral("rtxBulletins")))
            rtx->resize(rtx->width(), twipsToPixels(m_layout.rtxBulletinsHeight, ty));
        if (auto *list = findChild<QWidget *>(QStringLiteral("lstPieces")))
            list->resize(
                twipsToPixels(m_layout.lstPiecesWidth, tx), twipsToPixels(m_layout.lstPiecesHeight, ty));
    }
    // The bars are placed and raised last, so the panes cannot cover them and take the mouse from
    // them.
    for (int i = 0; i < 2; ++i) {
        m_picSplitter[std::size_t(i)]->setGeometry(pixelRect(m_layout.bar[std::size_t(i)], tx, ty));
        m_picSplitter[std::size_t(i)]->raise();
    }
    update();
}

void frmMain::picSplitter_MouseDown(int Index, int Button, double X, double Y)
{
    // A press can also end a drag that is running. The state before and after is compared, and in
    // that case the panes are moved to where the bar was left.
    const bool wasDragging = m_drag.dragging(Index);
    m_drag.press(m_layout, Index, Button, X, Y);
    if (wasDragging && !m_drag.dragging(Index))
        applyLayout();
}

void frmMain::picSplitter_MouseMove(int Index, int Button, double X, double Y)
{
    m_drag.move(m_layout, Index, Button, X, Y);
    // During the drag only the bar follows the mouse; panes and trees are arranged once, on
    // release, which spares a full layout for each mouse move.
    m_picSplitter[std::size_t(Index)]->setGeometry(
        pixelRect(m_layout.bar[std::size_t(Index)], twipsPerPixelX(), twipsPerPixelY()));
    if (Index == 1)
        update();
}

void frmMain::picSplitter_MouseUp(int Index, int Button, double X, double Y)
{
    m_drag.release(m_layout, Index, Button, X, Y);
    applyLayout();
}

bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    for (int i = 0; i < int(m_picMenu.size()); ++i) {
        QWidget *button = m_picMenu[std::size_t(i)];
        if (watched != button)
            continue;
        // Any mouse button presses and releases; a disabled button (update mode) does neither.
        const auto type = event->type();
        // Other events of the button, such as painting, leave the loop and go on to the base
        // class.
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease)
            break;
        if (!button->isEnabled())
            return true;
        if (type == QEvent::MouseButtonPress)
            picMenu_MouseDown(i);
        else
            picMenu_MouseUp(i);
        return true;
    }
    for (int i = 0; i < 2; ++i) {
        if (watched != m_picSplitter[std::size_t(i)])
            continue;
        const auto type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove
            && type != QEvent::MouseButtonRelease)
            break;
        auto *mouse = static_cast<QMouseEvent *>(event);
        // The drag works in twips like the layout, so the mouse position is converted before it is
        // passed on.
        const double x = mouse->position().x() * twipsPerPixelX();
        const double y = mouse->position().y() * twipsPerPixelY();
        // Press and release name the one button that changed. Qt reports no such button for a
        // move, so there the set of buttons held down is used.
        if (type == QEvent::MouseButtonPress)
            picSplitter_MouseDown(i, mouseMask(mouse->button()), x, y);
        else if (type == QEvent::MouseMove)
            picSplitter_MouseMove(i, mouseMask(mouse->buttons()), x, y);
        else
            picSplitter_MouseUp(i, mouseMask(mouse->button()), x, y);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Button strip ----

void frmMain::picMenu_MouseDown(int Index)
{
    // With a change pending, the press saves it and the button is not drawn sunken; the release
    // that follows still runs the button's command.
    if (lngChange != 0) {
        const qint32 mode = lngChange;
        SauveChange(mode);
        return;
    }
    if (auto *button = qobject_cast<QFrame *>(picMenu(Index))) {
        button->setFrameShape(QFrame::Panel);
        button->setFrameShadow(QFrame::Sunken);
    }
}

void frmMain::picMenu_MouseUp(int Index)
{
    try {
        if (auto *button = qobject_cast<QFrame *>(picMenu(Index)))
            button->setFrameShape(QFrame::NoFrame);
        runStripCommand(Index);
    } catch (const NumberedError &e) {
        showError(QStringLiteral("errPicMenu: %1 %2").arg(e.number()).arg(describe(e)));
    } catch (const std::exception &e) {
        // Exceptions that carry no number of their own are shown as error 51.
        showError(QStringLiteral("errPicMenu: %1 %2").arg(51).arg(describe(e)));
    }
    // What the command queued (a tree's click, a repaint) is handled before the focus moves.
    QApplication::processEvents();
    // The focus moves only after the command has run, because the deactivation acts on the tree
    // named in strActiveTree. When the list tree gains the focus, tvwList_GotFocus writes its name
    // there and loads its selected list again.
    tvwList(intListTab)->setFocus();
}

void frmMain::runStripCommand(int Index)
{
    // A service that was not supplied is skipped, so a button without one does nothing instead of
    // throwing.
    const auto run = [](const std::function<void()> &command) {
        if (command)
            command();
    };
    switch (Index) {
    case 0:
        MenuSelectByName();
        break;
    case 1:
        run(m_services.mpActivate);
        break;
    case 2:
        // The parts tab first, so the dialog's searches list into a visible result list.
        m_tbsInfo->setCurrentIndex(3);
        run(m_services.showPartsDialog);
        break;
    case 3:
        // The options act through the settings in memory; nothing follows the dialog.
        run(m_services.showOptions);
        break;
    case 4:
        run(m_services.mpDesactivate);
        break;
    // Buttons 5 and 6 take turns at the same place with different captions but share one command,
    // which tells filing and removing apart by itself.
    case 5:
    case 6:
        run(m_services.menuAssocier);
        break;
    default:
        break;
    }
}

void frmMain::MenuSelectByName()
{
    QWidget *frame = findChild<QWidget *>(QStringLiteral("picFrame"));
    if (frame)
        frame->setVisible(false);
    // The selection moves the price-list recordset over every list, so the panel is unbound first;
    // otherwise its boxes would follow each move.
    MPSetupConfig(false);
    // The panel is bound again and shown also after a failed selection, so the clerk never stays
    // without it; the failure then goes on to the strip's message.
    const auto finish = [this, frame] {
        // Binding comes before showing, so the frame reappears with the current record already in
        // its boxes.
        MPSetupConfig(true);
        tvwList(intListTab)->setFocus();
        if (frame)
            frame->setVisible(true);
    };
    try {
        tickByName();
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void frmMain::tickByName()
{
    const QString prompt = m_state.str(135) + QLatin1Char('\n') + m_state.str(136);
    // A cancelled prompt, or no prompter at all, ends up as an empty answer, and an empty answer
    // clears the tick of every list in this tree.
    const std::optional<QString> typed
        = m_state.prompter ? m_state.prompter->input(prompt, m_state.str(0), QString()) : std::nullopt;
    // The search below minds upper and lower case and only the answer is turned to upper case, so
    // it matches descriptions stored in capitals.
    const QString answer = typed.value_or(QString()).toUpper();

    WorkspaceTree *tree = tvwList(intListTab);
    const int nodes = tree->nodeCount();
    if (nodes == 0)
        return;
    if (!recordsetOpen(m_state.grsPrixList))
        throw NumberedError(errClosedRecordset, closedRecordsetText);
    dbase::Recordset &rs = *m_state.grsPrixList;
    // The record the panel showed; the walk moves the recordset over every list of the tree, and
    // the panel binds again to the record it left.
    const int shown = rs.absolutePosition();
    namespace px = startup::prixlist;
    for (int n = 1; n <= nodes; ++n) {
        QTreeWidgetItem *node = tree->node(n);
        // The position comes from the key, not from the node's number: each tree shows just some
        // of the lists, so the two differ.
        const int position = positionFromKey(WorkspaceTree::key(node));
        if (position < 0)
            continue;
        glListPos = position;
        rs.moveFromFirst(glListPos);
        if (rs.eof()) {
            // A node of a list the recordset no longer holds: the next rebuild drops it.
            qCWarning(lcWorkspace) << "selection by name: no list at position" << glListPos;
            continue;
        }
        const QString fichier = fieldText(rs.value(px::Fichier));
        // Ticks from code: the tree reports none of them as the clerk's (tvwList_NodeCheck).
        if (answer.isEmpty()) {
            recordTick(m_state.gaListes, glListPos, fichier, false);
            tree->setTicked(node, false);
        } else if (answer == QLatin1String("*") || fieldText(rs.value(px::Desc)).contains(answer)) {
            // The table and the node are changed together, since the table is what the commands
            // read and the node is what the clerk sees. A list that does not match keeps its tick,
            // so a search for AB followed by one for CD leaves both groups ticked.
            recordTick(m_state.gaListes, glListPos, fichier, true);
            tree->setTicked(node, true);
        }
    }
    // Positions count from 1; anything lower means there was no current record to return to.
    if (shown > 0)
        rs.setAbsolutePosition(shown);
}

// ---- Catalogue trees ----

std::vector<CatalogueRecord> frmMain::readCatalogues(bool *ok)
{
    std::vector<CatalogueRecord> records;
    *ok = recordsetOpen(m_state.grsCataList);
    // The flag lets callers tell a closed recordset from an open one without records, as both give
    // an empty vector.
    if (!*ok)
        return records;
    dbase::Recordset &rs = *m_state.grsCataList;
    // The field numbers are looked up once here, not for each record by name.
    const int fichier = rs.fieldIndex(startup::catalist::fichierField());
    const int desc = rs.fieldIndex(startup::catalist::descField());
    const int utiliser = rs.fieldIndex(startup::catalist::utiliserField());
    const int dateEff = rs.fieldIndex(startup::catalist::dateEffField());
    const int dateStk = rs.fieldIndex(startup::catalist::dateStkField());
    const int count = rs.recordCount();
    records.reserve(std::size_t(std::max(count, 0)));
    rs.moveFirst();
    // The count taken before the loop and the end of the recordset both stop it, whichever comes
    // first.
    for (int i = 0; i < count && !rs.eof(); ++i) {
        CatalogueRecord record;
        record.code = fieldText(rs.value(fichier)).trimmed();
        record.desc = fieldText(rs.value(desc));
        record.activated = rs.value(utiliser).toBool();
        record.dateEff = rs.value(dateEff).toDate();
        record.dateStk = rs.value(dateStk).toDate();
        records.push_back(std::move(record));
        rs.moveNext();
    }
    return records;
}

// Runs one of the tree rebuilds; whatever it throws is shown as error 51 of `procedure`, with the
// advice of string 34.
void frmMain::runRebuild(const char *procedure, void (frmMain::*rebuild)())
{
    try {
        (this->*rebuild)();
    } catch (const std::exception &e) {
        showError(QStringLiteral("%1: %2\n%3\n%4")
                      .arg(QLatin1String(procedure))
                      .arg(51)
                      .arg(describe(e), m_state.str(34)));
    }
}

void frmMain::SetupCat()
{
    runRebuild("ErrSetupCat", &frmMain::rebuildCatalogues);
}

void frmMain::rebuildCatalogues()
{
    // Hidden and emptied before the read, so a failed read leaves empty trees and not nodes of old
    // data.
    for (WorkspaceTree *tree : m_tvwCat) {
        tree->setVisible(false);
        tree->clearNodes();
    }
    // The node it pointed to has just been deleted by the clearing above.
    nodX = nullptr;
    // If the other tab was current, this fires tbsCat_Click, which sets intCatTab back to 0 as
    // well.
    m_tbsCat->setCurrentIndex(0);
    bool ok = false;
    const std::vector<CatalogueRecord> records = readCatalogues(&ok);
    if (!ok) {
        showError(QStringLiteral("ErrSetupCat: %1\n%2\n%3")
                      .arg(errClosedRecordset)
                      .arg(closedRecordsetText, m_state.str(34)));
    }
    const CatalogueTreePlan plan = planCatalogueTrees(records);
    for (int t = 0; t < 2; ++t) {
        QList<QTreeWidgetItem *> items;
        items.reserve(qsizetype(plan.trees[std::size_t(t)].size()));
        for (const CatalogueNode &node : plan.trees[std::size_t(t)])
            items.append(WorkspaceTree::makeNode(node.key, node.text, node.colour));
        // The nodes are made outside the tree and added in one call, so the tree does not update
        // itself for each of them.
        tvwCat(t)->addTopLevelNodes(items);
        if (!items.isEmpty())
            nodX = items.last();
    }
    tvwCat(0)->setVisible(true);
}

void frmMain::MPCatalist()
{
    // Counted afresh on each run. Ticks set by code do not reach tvwCat_NodeCheck, so the loop
    // below has to raise the counter itself.
    lngCatChecked = 0;
    bool ok = false;
    const std::vector<CatalogueRecord> records = readCatalogues(&ok);
    if (!ok) {
        showError(QStringLiteral("errCatalist:%1 %2").arg(errClosedRecordset).arg(closedRecordsetText));
        return;
    }
    for (const QString &key : cataloguesToUpdate(records)) {
        // Every catalogue to update needs a node in the activated tree. The first one missing ends
        // the run, and catalogues ticked before it stay ticked and counted.
        QTreeWidgetItem *node = tvwCat(0)->nodeByKey(key);
        if (!node) {
            showError(
                QStringLiteral("errCatalist:%1 %2").arg(35601).arg(QStringLiteral("Element not found")));
            return;
        }
        nodX = node;
        tvwCat(0)->setTicked(node, true);
        ++lngCatChecked;
        tvwCat(0)->setColour(node, wincolour::toUpdate);
    }
}

void frmMain::tbsCat_Click(int tab)
{
    // m_shownCatTab names the tree that is really on screen, while intCatTab can be reset from
    // elsewhere, as Form_Load does; hiding by intCatTab could leave the old tree visible.
    tvwCat(m_shownCatTab)->setVisible(false);
    tvwCat(tab - 1)->setVisible(true);
    intCatTab = tab - 1;
    m_shownCatTab = intCatTab;
    // The focus is taken only when the tree can be seen, so a tab change made while the window is
    // still hidden does not move it.
    if (tvwCat(intCatTab)->isVisible())
        tvwCat(intCatTab)->setFocus();
}

void frmMain::tvwCat_GotFocus(int)
{
    strActiveTree = QStringLiteral("tvwCat");
}

void frmMain::tvwCat_NodeCheck(int index, QTreeWidgetItem *node)
{
    // Reached only for the clerk's own ticks, so each one moves the counter by exactly one, up or
    // down.
    lngCatChecked += WorkspaceTree::ticked(node) ? 1 : -1;
    Q_UNUSED(index);
}

void frmMain::tvwCat_NodeClick(int index, QTreeWidgetItem *node)
{
    if (!node)
        return;
    WorkspaceTree *tree = tvwCat(index);
    // Only in the activated tree do catalogues have children, so a node there with a parent and no
    // children is a filed list.
    const bool leaf = node->parent() && index == 0 && node->childCount() == 0;
    if (leaf) {
        lblMenu(4)->setText(m_state.str(125));
        // Hiding button 5 uncovers button 6 at the same place, and the caption changes with it, so
        // the strip offers removal for a list and filing for a catalogue.
        picMenu(5)->setVisible(false);
        NodeClick(index, node);
    } else {
        lblMenu(4)->setText(m_state.str(124));
        picMenu(5)->setVisible(true);
    }
    tree->setFocus();
}

// ---- Price-list trees ----

void frmMain::SetList(bool blnVisible)
{
    // The nodes are removed whatever the argument says; it decides only whether the emptied trees
    // are visible.
    for (WorkspaceTree *tree : m_tvwList) {
        tree->setVisible(blnVisible);
        tree->clearNodes();
    }
}

void frmMain::SetupList()
{
    runRebuild("ErrSetupList", &frmMain::rebuildLists);
}

void frmMain::rebuildLists()
{
    // The panel is unbound for the whole rebuild, because the walk below moves the recordset
    // through all its records.
    MPSetupConfig(false);
    // The selection is remembered as a node number, since the nodes themselves are about to be
    // deleted. When nothing is selected, the number of an earlier rebuild stays in force.
    if (QTreeWidgetItem *selected = selectedNode(tvwList(intListTab)))
        lngSelList = tvwList(intListTab)->indexOf(selected);
    SetList(false);
    nodX = nullptr;

    if (!recordsetOpen(m_state.grsPrixList)) {
        qCWarning(lcWorkspace) << "price-list recordset closed during a rebuild; ending";
        if (m_services.endProgram)
            m_services.endProgram();
        return;
    }
    dbase::Recordset &rs = *m_state.grsPrixList;
    glListCount = rs.recordCount();

    namespace px = startup::prixlist;
    const int fUtiliser = rs.fieldIndex(px::fieldName(px::Utiliser));
    const int fDesc = rs.fieldIndex(px::fieldName(px::Desc));
    const int fFichier = rs.fieldIndex(px::fieldName(px::Fichier));
    const int fDateEff = rs.fieldIndex(px::fieldName(px::DateEff));
    const int fDateStk = rs.fieldIndex(px::fieldName(px::DateStk));
    const int fCodeGro = rs.fieldIndex(px::fieldName(px::CodeGro));
    const int fFicFamille = rs.fieldIndex(px::fieldName(px::FicFamille));
    const int fCatno = rs.fieldIndex(px::fieldName(px::Catno));
    std::vector<ListRecord> records;
    records.reserve(std::size_t(std::max(glListCount, 0)));
    // Reading from the first record without gaps makes index n in the vector the record that
    // moveFromFirst(n) reaches, which is the position the node keys must carry.
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        ListRecord record;
        record.activated = rs.value(fUtiliser).toBool();
        record.desc = fieldText(rs.value(fDesc));
        record.fichier = fieldText(rs.value(fFichier));
        record.dateEff = rs.value(fDateEff).toDate();
        record.dateStk = rs.value(fDateStk).toDate();
        record.codeGro = fieldText(rs.value(fCodeGro));
        record.ficFamille = fieldText(rs.value(fFicFamille));
        // A table without the CATNO column gives a negative field number; its lists then count as
        // filed nowhere.
        record.catno = fCatno < 0 ? QString() : startup::catnoText(rs.value(fCatno));
        records.push_back(std::move(record));
    }
    // Replaces the reported count by the number of records actually read.
    glListCount = int(records.size());

    const ListTreePlan plan = planListTrees(records, QDate::currentDate(), m_state.gaListes);
    const QIcon sheet = pictureIcon(TreePicture::TableSheet);
    for (int t = 0; t < 4; ++t) {
        QList<QTreeWidgetItem *> items;
        items.reserve(qsizetype(plan.trees[std::size_t(t)].size()));
        for (const ListNode &node : plan.trees[std::size_t(t)]) {
            QTreeWidgetItem *item = WorkspaceTree::makeNode(node.key, node.text, node.colour);
            if (node.sheetPicture)
                item->setIcon(0, sheet);
            if (node.ticked) {
                // The tick and its remembered value are set together so that they agree from the
                // start. The item is in no tree yet, so neither sends itemChanged.
                item->setCheckState(0, Qt::Checked);
                item->setData(0, WorkspaceTree::KnownTickRole, true);
            }
            items.append(item);
        }
        tvwList(t)->addTopLevelNodes(items);
        if (!items.isEmpty())
            nodX = items.last();
    }

    const QIcon closedBook = pictureIcon(TreePicture::ClosedBook);
    WorkspaceTree *catalogues = tvwCat(0);
    for (const CatalogueLeaf &leaf : plan.leaves) {
        QTreeWidgetItem *catalogue = catalogues->nodeByKey(leaf.catalogueKey);
        if (!catalogue) {
            // A list filed under a catalogue that has no node: CATNO is rebuilt from scratch by the
            // full conversion, which ends the program.
            qCWarning(lcWorkspace) << "CATNO names a catalogue without a node:" << leaf.catalogueKey;
            if (m_services.fullConversion)
                m_services.fullConversion();
            return;
        }
        // A list filed under several catalogues gets one leaf under each. A catalogue that
        // receives a leaf turns black and shows a book, open or closed as it stands expanded.
        nodX = catalogues->addNode(leaf.node.key, leaf.node.text, leaf.node.colour, catalogue);
        catalogues->setPicture(nodX, sheet);
        catalogues->setColour(catalogue, wincolour::black);
        catalogues->setPicture(
            catalogue, catalogue->isExpanded() ? pictureIcon(TreePicture::OpenBook) : closedBook);
    }

    // The walk ended behind the last record; the recordset must stand on a real one before the
    // panel is bound to it.
    rs.moveFirst();
    MPSetupConfig(true);
    tvwList(intListTab)->setVisible(true);

    // 0 means no list was selected yet, as nodes count from 1. If the tree has become shorter than
    // the number, no node is found, and NodeClick is then given whatever is selected, possibly
    // null, which it accepts.
    if (lngSelList != 0) {
        WorkspaceTree *tree = tvwList(intListTab);
        if (QTreeWidgetItem *node = tree->node(lngSelList)) {
            tree->setCurrentNode(node);
            tree->scrollToItem(node);
        }
        NodeClick(intListTab, selectedNode(tree));
    }
    // Restored after the list selection, so when a filed list is selected in the catalogue tree,
    // it has the last word on the current list.
    if (lngSelCat != 0) {
        if (QTreeWidgetItem *node = tvwCat(0)->node(lngSelCat)) {
            tvwCat(0)->setCurrentNode(node);
            tvwCat(0)->scrollToItem(node);
        }
        tvwCat_NodeClick(intCatTab, selectedNode(tvwCat(intCatTab)));
    }
    // Has to run after the leaves are added: they turn their catalogues black and would wipe out
    // the colour this gives to catalogues that need an update.
    MPCatalist();
}

// Moves the open price-list recordset to the node's list, which becomes glListPos, and tells the
// panel; false when the node names no list.
bool frmMain::moveToList(QTreeWidgetItem *node)
{
    // The caller must have checked that the recordset is open, as it is used here without a test.
    // A key that holds no position leaves both recordset and glListPos alone.
    const int position = positionFromKey(WorkspaceTree::key(node));
    if (position < 0)
        return false;
    glListPos = position;
    m_state.grsPrixList->moveFromFirst(glListPos);
    // Sent after the move, so listeners read the new record.
    emit currentListChanged();
    return true;
}

void frmMain::NodeClick(int Index, QTreeWidgetItem *Node)
{
    Q_UNUSED(Index);
    // A pending change belongs to the record the panel shows, so it is saved and the recordset is
    // not moved; this click does not load the chosen node.
    if (lngChange != 0) {
        SauveChange(lngChange);
        return;
    }
    // The order of the tests matters: moveToList moves the recordset and may run only once the
    // node and the open recordset are certain.
    if (!Node || !recordsetOpen(m_state.grsPrixList) || !moveToList(Node))
        return;
    dbase::Recordset &rs = *m_state.grsPrixList;

    namespace px = startup::prixlist;
    // The node's colour tells whether the list is activated; one that is not shows string 29
    // instead of its description.
    if (WorkspaceTree::colour(Node) != wincolour::notActivated)
        m_lblConfig1->setText(fieldText(rs.value(px::Desc)));
    else
        m_lblConfig1->setText(m_state.str(29));

    const QString code = fieldText(rs.value(px::CodeGro));
    // The code is set to the right in four places, so 12 becomes two blanks and 12, and a missing
    // code takes up the same width.
    m_lblRecherche->setText(m_state.str(28) + QLatin1Char('-')
        + (code.isEmpty() ? QString(4, QLatin1Char(' ')) : code.rightJustified(4)));

    // No option button stands for 0, so it is replaced in the record by 3, which selects optDe(2).
    // Merely selecting such a list therefore writes to the table.
    if (rs.value(px::CoutDe).toDouble() == 0.0) {
        auto written = rs.setValue(px::CoutDe, dbase::Value(3));
        if (written)
            written = rs.update();
        if (!written) {
            showError(QStringLiteral("errNodeclick: %1 %2")
                          .arg(startup::errorNumber(written.error()))
                          .arg(written.error().message));
        }
        // Sent a second time because listeners were told of the record before this value changed.
        emit currentListChanged();
    }
    // Levels 1 to 3 select optDe(0) to optDe(2), and fractions are cut off: 2.7 counts as 2 and
    // selects optDe(1). Anything outside the range is reported with the element it would have
    // needed, so 5 names element 4.
    const int level = int(std::floor(rs.value(px::CoutDe).toDouble()));
    if (level >= 1 && level <= 3) {
        if (auto *option = findChild<QAbstractButton *>(arrayName("optDe", level - 1)))
            option->setChecked(true);
    } else {
        showError(QStringLiteral("errNodeclick: %1 Control array element '%2' doesn't exist.")
                      .arg(errNoControl)
                      .arg(level - 1));
    }
}

void frmMain::tvwList_NodeCheck(int index, QTreeWidgetItem *node)
{
    Q_UNUSED(index);
    if (!recordsetOpen(m_state.grsPrixList) || !moveToList(node))
        return;
    // moveToList has already made this node's list the current one, so the name read here and
    // glListPos belong to the same list. Ticking a node thus also changes the current list.
    const QString fichier = fieldText(m_state.grsPrixList->value(startup::prixlist::Fichier));
    recordTick(m_state.gaListes, glListPos, fichier, WorkspaceTree::ticked(node));
}

void frmMain::tvwList_GotFocus(int index)
{
    strActiveTree = QStringLiteral("tvwList");
    // Other code may have moved the recordset while the focus was away, so the selected list is
    // loaded again.
    NodeClick(index, selectedNode(tvwList(index)));
}

void frmMain::tbsList_Click(int tab)
{
    // Hidden while intListTab still holds the old tab; after the next line that tree could no
    // longer be found.
    tvwList(intListTab)->setVisible(false);
    intListTab = tab - 1;
    tvwList(intListTab)->setVisible(true);
    // Tab 3 holds the lists that are not activated. There the panel is disabled, and hiding button
    // 4 uncovers button 1, so the strip offers activation in place of deactivation, with caption
    // 122 instead of 121.
    const bool notActivated = intListTab == 3;
    if (QWidget *panel = findChild<QWidget *>(QStringLiteral("picConfig")))
        panel->setEnabled(!notActivated);
    picMenu(4)->setVisible(!notActivated);
    lblMenu(1)->setText(m_state.str(notActivated ? 122 : 121));
    tvwList(intListTab)->setFocus();
}

} // namespace workspace

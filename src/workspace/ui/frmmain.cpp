/*
 * Runs the main window: it builds the button strip, the three panes and the two splitter bars, and
 * drives loading, layout, key preview and closing. Geometry is kept in twips in m_layout and
 * becomes pixels only when it is applied to widgets. Form_Load() must have finished before
 * activations and resizes lay the window out. A pending change in the model is dealt with before a
 * strip button is shown pressed and before the window closes. Optional hooks in m_services supply
 * or replace single steps, and an empty hook is passed over.
 */
#include "workspace/ui/frmmain.h"

#include "platform/errornumbers.h"
#include "platform/prompter.h"
#include "resources/cursors.h"
#include "startup/appstate.h"
#include "workspace/arrayname.h"
#include "workspace/bulletins.h"
#include "workspace/captions.h"
#include "workspace/liststate.h"
#include "workspace/ui/bulletinview.h"
#include "workspace/ui/cataloguetreespane.h"
#include "workspace/ui/colours.h"
#include "workspace/ui/configpanel.h"
#include "workspace/ui/frmmainactions.h"
#include "workspace/ui/informationtabs.h"
#include "workspace/ui/listtreespane.h"
#include "workspace/ui/panegeometry.h"
#include "workspace/ui/workspacetree.h"
#include "workspace/workspacemodel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QScreen>
#include <QTabWidget>

#include <cmath>

Q_LOGGING_CATEGORY(lcWorkspace, "tornbelle.workspace")

namespace workspace {

namespace {

// Left, right and middle set bits 1, 2 and 4, so left and middle held together give 5. Further
// buttons add nothing, and no button gives 0.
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

// The controls under `root` by their control names, for the caption table.
QHash<QString, QWidget *> controlsByName(QWidget *root)
{
    QHash<QString, QWidget *> controls;
    const QList<QWidget *> widgets = root->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        // The first widget found keeps a repeated name; later ones with that name are left out,
        // and so are unnamed widgets.
        if (!widget->objectName().isEmpty() && !controls.contains(widget->objectName()))
            controls.insert(widget->objectName(), widget);
    }
    return controls;
}

void setCaption(QWidget *control, const CaptionRow &row, const QString &text)
{
    // A tab row ends here even when the control is no tab widget or has too few tabs, so its text
    // never lands in a window title by way of the last branch below.
    if (row.target == CaptionRow::Target::Tab) {
        if (auto *tabs = qobject_cast<QTabWidget *>(control); tabs && row.tab < tabs->count())
            tabs->setTabText(row.tab, text);
        return;
    }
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

} // namespace

frmMain::frmMain(startup::AppState &state, WorkspaceModel &model, FrmMainServices services, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_model(model)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("frmMain"));
    m_strip = new ButtonStrip(twipsPerPixelX(), twipsPerPixelY(), this);
    // The panes must exist before connectParts() wires their signals and before bulletinsTab()
    // asks m_info for a page.
    buildPanes();
    connectParts();
    // The hook is looked up when the action runs, not now, and an empty one does nothing.
    m_actions = std::make_unique<FrmMainActions>(*this, state, [this] {
        if (m_services.fullConversion)
            m_services.fullConversion();
    });
    m_bulletins = std::make_unique<BulletinBook>();
    // The view works on the book held by m_bulletins, so the book is created first.
    m_bulletinView = new BulletinView(*m_bulletins, bulletinsTab());
    m_info->setBulletinsView(m_bulletinView);
    // Every key reaches the window before the control that has the focus.
    qApp->installEventFilter(this);
}

frmMain::~frmMain() = default;

// ---- Construction ----

void frmMain::buildPanes()
{
    m_listTrees = new ListTreesPane(this);
    m_catalogueTrees = new CatalogueTreesPane(this);
    m_info = new InformationTabs(this);
    // The order matters: picForm_Resize() and m_layout.pane use the same indexes, 0 for the list
    // trees, 1 for the catalogue trees and 2 for the information tabs.
    m_picForm = { m_listTrees, m_catalogueTrees, m_info };
    const QColor paneColour = fromWindowsColour(wincolour::paneBackground);
    // Only the two tree panes get the pane colour; the information tabs keep their own palette.
    // Without autoFillBackground the palette's Window colour would not be painted for a child
    // widget.
    for (int i = 0; i < 2; ++i) {
        QWidget *pane = m_picForm[std::size_t(i)];
        pane->setAutoFillBackground(true);
        QPalette palette = pane->palette();
        palette.setColor(QPalette::Window, paneColour);
        pane->setPalette(palette);
    }
    for (int i = 0; i < 2; ++i) {
        auto *bar = new QWidget(this);
        bar->setObjectName(arrayName("picSplitter", i));
        bar->setAutoFillBackground(true);
        bar->setCursor(i == 0 ? Qt::SizeHorCursor : Qt::SizeVerCursor);
        bar->installEventFilter(this);
        m_picSplitter[std::size_t(i)] = bar;
    }
}

void frmMain::connectParts()
{
    connect(m_strip, &ButtonStrip::pressed, this, [this](StripButton b) { picMenu_MouseDown(int(b)); });
    connect(m_strip, &ButtonStrip::released, this, [this](StripButton b) { picMenu_MouseUp(int(b)); });
    connect(m_listTrees, &ListTreesPane::nodeClicked, this, &frmMain::NodeClick);
    connect(m_listTrees, &ListTreesPane::nodeTicked, this, &frmMain::tvwList_NodeCheck);
    connect(m_listTrees, &ListTreesPane::treeFocused, this, &frmMain::tvwList_GotFocus);
    connect(m_listTrees, &ListTreesPane::tabClicked, this, &frmMain::tbsList_Click);
    connect(m_catalogueTrees, &CatalogueTreesPane::nodeClicked, this, &frmMain::tvwCat_NodeClick);
    connect(m_catalogueTrees, &CatalogueTreesPane::nodeTicked, this, &frmMain::tvwCat_NodeCheck);
    connect(m_catalogueTrees, &CatalogueTreesPane::treeFocused, this, &frmMain::tvwCat_GotFocus);
    connect(m_catalogueTrees, &CatalogueTreesPane::tabClicked, this, &frmMain::tbsCat_Click);
}

WorkspaceTree *frmMain::tvwList(int index) const
{
    return m_listTrees->tree(index);
}
WorkspaceTree *frmMain::tvwCat(int index) const
{
    return m_catalogueTrees->tree(index);
}
QTabWidget *frmMain::tbsList() const
{
    return m_listTrees->tabs();
}
QTabWidget *frmMain::tbsCat() const
{
    return m_catalogueTrees->tabs();
}
QTabWidget *frmMain::tbsInfo() const
{
    return m_info->tabs();
}
QWidget *frmMain::downloadTab() const
{
    return m_info->page(InfoPage::Download);
}
QWidget *frmMain::configurationTab() const
{
    return m_info->page(InfoPage::Configuration);
}
QWidget *frmMain::bulletinsTab() const
{
    return m_info->page(InfoPage::Bulletins);
}
QWidget *frmMain::partsTab() const
{
    return m_info->page(InfoPage::Parts);
}
QLabel *frmMain::lblRecherche() const
{
    return m_info->lblRecherche();
}
QLabel *frmMain::lblConfig1() const
{
    return m_info->lblConfig1();
}
QWidget *frmMain::picMenu(int index) const
{
    return m_strip->button(StripButton(index));
}
QLabel *frmMain::lblMenu(int index) const
{
    return m_strip->caption(index);
}

void frmMain::setConfigPanel(ConfigPanel *panel)
{
    m_configPanel = panel;
    m_info->setConfigPanel(panel);
    // This places the new panel from the layout already in m_layout. The width of its frame is
    // measured only by the next layoutFromStoredFractions().
    if (panel)
        applyLayout();
}

void frmMain::setPartsList(QWidget *list)
{
    m_info->setPartsList(list);
}

void frmMain::MPSetupConfig(bool blnOn)
{
    // Does nothing without a panel, so the closing and selection steps can call it
    // unconditionally.
    if (m_configPanel)
        m_configPanel->MPSetupConfig(blnOn);
}

double frmMain::twipsPerPixelX() const
{
    const QScreen *s = screen();
    // A twip is 1/1440 inch, so the fallback of 96 dots per inch stands for 15 twips to a pixel.
    return twipsPerPixel(s ? s->logicalDotsPerInchX() : 96.0);
}

double frmMain::twipsPerPixelY() const
{
    const QScreen *s = screen();
    return twipsPerPixel(s ? s->logicalDotsPerInchY() : 96.0);
}

void frmMain::showError(const QString &text)
{
    // The text is logged first, so an error leaves a trace even when there is no prompter to show
    // it.
    qCWarning(lcWorkspace) << text;
    if (m_state.prompter)
        m_state.prompter->message(text, m_state.str(0), platform::Prompter::Buttons::Ok);
}

// ---- Life cycle ----

void frmMain::Form_Load()
{
    // A step that fails is reported and the load goes on; the program then closes without asking.
    const auto step = [this](const platform::Result<void> &done) {
        if (done)
            return;
        showError(QStringLiteral("ErrForm: %1%2\n%3")
                      .arg(platform::errorNumber(done.error()))
                      .arg(done.error().message, m_state.gvContact));
        m_state.gbClosing = true;
    };
    // An empty hook counts as a step that succeeded.
    const auto run
        = [](const FrmMainServices::Step &hook) { return hook ? hook() : platform::Result<void>(); };
    m_state.setAppTitle(m_state.str(0));
    setWindowTitle(m_state.str(0));
    m_model.setLngChange(0);
    m_model.setIntListTab(0);
    m_model.setIntCatTab(0);
    m_drag = SplitterDrag {};
    m_strip->setButtonCursor(resources::pointingHandCursor());
    // In update mode the strip stays disabled, and below only the current trees are shown instead
    // of being filled by SetupCat() and SetupList().
    if (m_state.gbUpdateMode)
        m_strip->setButtonsEnabled(false);
    Label();
    step(run(m_services.setupEnv));
    if (!m_state.gbUpdateMode) {
        // The hook replaces the built-in SetupBulletin() altogether, and its failure is reported
        // like that of any other step.
        if (m_services.setupBulletin)
            step(m_services.setupBulletin());
        else
            SetupBulletin();
        SetupCat();
        SetupList();
    } else {
        m_model.setDownloadChoicesEnabled(false);
        tvwList(m_model.intListTab())->setVisible(true);
        tvwCat(m_model.intCatTab())->setVisible(true);
    }
    // Set last: until then event() and resizeEvent() skip their layout work, so neither acts on a
    // half-loaded window.
    m_loaded = true;
}

void frmMain::SetupBulletin()
{
    // Both the drive map and the prompter are dereferenced below. Without either one the book and
    // its view stay as they are.
    if (!m_state.driveMap || !m_state.prompter)
        return;
    m_bulletins->SetupBulletin(m_state.gbUpdateMode, *m_state.driveMap, m_state.gvRepInfo, *m_state.prompter);
    m_bulletinView->refresh();
}

void frmMain::Label()
{
    const auto str = [this](int n) { return m_state.str(n); };
    // The controls are gathered anew on each call, so a widget added under the window later gets
    // its caption only from another call. Table rows whose control is not found are skipped.
    const QHash<QString, QWidget *> controls = controlsByName(this);
    for (const CaptionRow &row : captionTable()) {
        if (QWidget *control = controls.value(row.control))
            setCaption(control, row, captionText(row, str));
    }
}

// Returns true to refuse the close. The panel is unbound before a pending change is handled, and
// it is bound again only if the clerk answers No. The paths that let the window close leave it
// unbound.
bool frmMain::Form_QueryUnload()
{
    // While a transfer runs the close is refused, silently.
    if (m_model.transferRunning())
        return true;
    MPSetupConfig(false);
    if (m_model.lngChange() != 0)
        SauveChange(m_model.lngChange());
    if (m_state.gbClosing)
        return false;
    // With no prompter there is nobody to ask, so the answer counts as Yes.
    const auto answer = m_state.prompter
        ? m_state.prompter->message(m_state.str(35), m_state.str(0), platform::Prompter::Buttons::YesNo)
        : platform::Prompter::Answer::Yes;
    if (answer == platform::Prompter::Answer::Yes)
        return false;
    MPSetupConfig(true);
    return true;
}

// The order is socket, settings, then data. A failure to save the settings skips closing the data,
// and in update mode the data is not closed here at all. Any failure is shown before endProgram
// runs, since that hook may not come back.
void frmMain::Form_Unload()
{
    if (m_services.closeSocket)
        m_services.closeSocket();
    platform::Result<void> done;
    if (m_services.saveSettings)
        done = m_services.saveSettings();
    if (done && !m_state.gbUpdateMode && m_services.closeData)
        done = m_services.closeData();
    if (done)
        return;
    showError(QStringLiteral("errUnload: ") + done.error().message);
    if (m_services.endProgram)
        m_services.endProgram();
}

// Returns true once the window may go. Form_Unload() runs only after the query has agreed, and a
// failure inside it no longer stops the close.
bool frmMain::requestClose()
{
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
    if (event->type() == QEvent::WindowActivate) {
        // A box answered over the window hands the activation back: the clerk stays where he was.
        if (m_loaded && !m_backFromBox)
            Form_Activate();
        // Cleared at each activation, so one answered box suppresses one Form_Activate() and the
        // next ordinary activation lays the window out again.
        m_backFromBox = false;
    }
    return QWidget::event(event);
}

// ---- Layout ----

void frmMain::Form_Activate()
{
    // The hook's work area comes first, then the available area of the window's screen, then a
    // fixed 800 by 600.
    const QRect work = m_services.workArea
        ? m_services.workArea()
        : (screen() ? screen()->availableGeometry() : QRect(0, 0, 800, 600));
    tbsInfo()->setCurrentIndex(0);
    QWidget *top = window();
    const QRect frame = top->frameGeometry();
    const QRect inner = top->geometry();
    // setGeometry() sets the area inside the frame, so the frame's thickness is taken off the work
    // area to make the whole window fit. With a work area of 1920 by 1040 at the origin and a
    // frame of 8 left, right and below and 31 on top, the inside becomes 1904 by 1001 at (8, 31).
    const QMargins margins(inner.left() - frame.left(), inner.top() - frame.top(),
        frame.right() - inner.right(), frame.bottom() - inner.bottom());
    const QRect target = work.marginsRemoved(margins);
    // When the margins leave no valid rectangle, the window keeps its size and only the layout
    // below is done.
    if (top->isWindow() && target.isValid())
        top->setGeometry(target);
    layoutFromStoredFractions();
}

void frmMain::layoutFromStoredFractions()
{
    // Recomputes m_layout from the window's present size and the fractions in the application
    // state; applyLayout() alone only puts an existing m_layout on the screen.
    const double tx = twipsPerPixelX();
    const double ty = twipsPerPixelY();
    QSize inner = size();
    // A window that has just been given its size may not have been resized yet.
    if (isWindow())
        inner = geometry().size();
    m_layout.innerWidth = pixelsToTwips(inner.width(), tx);
    m_layout.innerHeight = pixelsToTwips(inner.height(), ty);
    // The bars' limits compare with the window's outer size: its frame included when it has one.
    const QSize outer = isWindow() ? frameGeometry().size() : inner;
    m_layout.outerWidth = pixelsToTwips(outer.width(), tx);
    m_layout.outerHeight = pixelsToTwips(outer.height(), ty);
    m_layout.twipsPerPixelY = int(std::lround(ty));
    if (m_configPanel) {
        QWidget *frame = m_configPanel->picFrame();
        // A frame sized by its layout takes that size only once the layout has run.
        if (frame->layout())
            frame->layout()->activate();
        // The width has to be in m_layout before applyLayout(), which passes m_layout on to the
        // information tabs.
        m_layout.picFrameWidth = pixelsToTwips(frame->width(), tx);
    }
    layoutFromFractions(m_layout, m_state.gsngWidth, m_state.gsngHeight);
    applyLayout();
}

void frmMain::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Resizes during construction and loading are ignored; the first activation after loading lays
    // the window out.
    if (m_loaded)
        layoutFromStoredFractions();
}

void frmMain::applyLayout()
{
    const double tx = twipsPerPixelX();
    const double ty = twipsPerPixelY();
    m_strip->setGeometry(pixelRect(m_layout.picture1, tx, ty));
    for (int i = 0; i < 3; ++i) {
        // Each pane gets its own rectangle before its contents are laid out for that size.
        m_picForm[std::size_t(i)]->setGeometry(pixelRect(m_layout.pane[std::size_t(i)], tx, ty));
        picForm_Resize(i);
    }
}

void frmMain::picForm_Resize(int index)
{
    const double tx = twipsPerPixelX();
    const double ty = twipsPerPixelY();
    const TwipRect &pane = m_layout.pane[std::size_t(index)];
    // The contents are computed from the pane's size in twips, not from the widget's pixels, so
    // rounding to pixels does not feed back into the layout.
    const PaneContents contents = paneContents(index, pane.width, pane.height);
    if (index == 0)
        m_listTrees->layOut(contents, tx, ty);
    else if (index == 1)
        m_catalogueTrees->layOut(contents, tx, ty);
    else
        m_info->layOut(contents, m_layout, tx, ty);
    for (int i = 0; i < 2; ++i) {
        m_picSplitter[std::size_t(i)]->setGeometry(pixelRect(m_layout.bar[std::size_t(i)], tx, ty));
        // The bars are siblings of the panes; raising them keeps them on top, where they can be
        // seen and take the mouse.
        m_picSplitter[std::size_t(i)]->raise();
    }
    update();
}

void frmMain::picSplitter_MouseDown(int Index, int Button, double X, double Y)
{
    // Read before the press, because press() may change it. If the press ended a running drag, the
    // panes are laid out just as after a release; a press that starts a drag leaves them alone.
    const bool wasDragging = m_drag.dragging(Index);
    m_drag.press(m_layout, Index, Button, X, Y);
    if (wasDragging && !m_drag.dragging(Index))
        applyLayout();
}

void frmMain::picSplitter_MouseMove(int Index, int Button, double X, double Y)
{
    m_drag.move(m_layout, Index, Button, X, Y);
    // Only the bar follows the mouse. The panes keep their places until applyLayout() runs when
    // the drag ends.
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

// The keys of the window, seen before the control that has the focus; true when the control must
// not get the key. A key the control leaves goes on to its parents as the same event: that one has
// been seen already.
bool frmMain::previewKey(QObject *watched, QEvent *event)
{
    auto *receiver = qobject_cast<QWidget *>(watched);
    // The filter sits on the application and so sees the keys of every window. isAncestorOf()
    // holds only within one window, so keys typed in a dialog over this one are left alone.
    if (!receiver || (receiver != this && !isAncestorOf(receiver)))
        return false;
    // The address alone is no proof, since a later event can reuse it; the new receiver must also
    // be a parent of the one first seen. A key typed in a text box and then passed up to its pane
    // is thus not handled twice.
    if (event == m_previewedKey && m_previewedReceiver && receiver != m_previewedReceiver
        && receiver->isAncestorOf(m_previewedReceiver))
        return false;
    m_previewedKey = event;
    m_previewedReceiver = receiver;
    // The cast relies on eventFilter() calling this for key presses only.
    return m_actions->Form_KeyDown(*static_cast<QKeyEvent *>(event));
}

bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress)
        return previewKey(watched, event);
    if (event->type() == QEvent::WindowActivate) {
        // Which other window was made active last, seen while it still exists: a box is gone by
        // the time the activation comes back. A switch to another application activates none.
        if (auto *other = qobject_cast<QWidget *>(watched); other && other->isWindow() && other != window())
            m_backFromBox = other->property(platform::prompterBoxProperty).toBool();
        // The event is only observed here and still reaches its window.
        return false;
    }
    for (int i = 0; i < 2; ++i) {
        if (watched != m_picSplitter[std::size_t(i)])
            continue;
        const auto type = event->type();
        // Leaves the loop for other events of a bar, such as painting, which go to the base class
        // below.
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove
            && type != QEvent::MouseButtonRelease)
            break;
        auto *mouse = static_cast<QMouseEvent *>(event);
        // The position is relative to the bar and is turned into twips, the unit of m_layout.
        const double x = mouse->position().x() * twipsPerPixelX();
        const double y = mouse->position().y() * twipsPerPixelY();
        // Press and release pass the one button that changed. For a move Qt reports no such
        // button, so all buttons held are passed instead.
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
    // With a change pending, the press goes to SauveChange() and the button is not drawn as
    // pressed.
    if (m_model.lngChange() != 0) {
        SauveChange(m_model.lngChange());
        return;
    }
    m_strip->showPressed(StripButton(Index), true);
}

void frmMain::picMenu_MouseUp(int Index)
{
    // The button is drawn released before the command runs, so it does not look held down while a
    // dialog is open.
    m_strip->showPressed(StripButton(Index), false);
    if (auto done = runStripCommand(StripButton(Index)); !done)
        showError(QStringLiteral("errPicMenu: %1 %2")
                      .arg(platform::errorNumber(done.error()))
                      .arg(done.error().message));
    // The focus goes to the current list tree after a failed command too.
    tvwList(m_model.intListTab())->setFocus();
}

platform::Result<void> frmMain::runStripCommand(StripButton button)
{
    const auto run
        = [](const FrmMainServices::Step &command) { return command ? command() : platform::Result<void>(); };
    switch (button) {
    case StripButton::SelectByName:
        return MenuSelectByName();
    case StripButton::Activate:
        // A hook, when set, takes the place of the built-in action, here and for deactivating and
        // associating. The two dialogs have no built-in form, so without their hook the button
        // succeeds and shows nothing.
        return m_services.mpActivate ? m_services.mpActivate() : m_actions->MPActivate();
    case StripButton::PartsDialog:
        // The parts tab first, so the dialog's searches list into a visible result list.
        tbsInfo()->setCurrentIndex(int(InfoPage::Parts));
        return run(m_services.showPartsDialog);
    case StripButton::Options:
        // The options act through the settings in memory; nothing follows the dialog.
        return run(m_services.showOptions);
    case StripButton::Deactivate:
        return m_services.mpDesactivate ? m_services.mpDesactivate() : m_actions->MPDesactivate();
    // Both buttons run the same command, which is not told which of them was pressed.
    case StripButton::Associate:
    case StripButton::Dissociate:
        return m_services.menuAssocier ? m_services.menuAssocier() : m_actions->MenuAssocier();
    }
    // Reached only by a button value outside the cases above; it counts as success.
    return {};
}

platform::Result<void> frmMain::MenuSelectByName()
{
    QWidget *frame = m_configPanel ? m_configPanel->picFrame() : nullptr;
    // The frame is hidden before the panel is unbound, so the clerk does not see controls that are
    // tied to no record while tickByName() runs.
    if (frame)
        frame->setVisible(false);
    MPSetupConfig(false);
    const platform::Result<void> done = tickByName();
    // The panel is bound again and shown also after a failed selection, so the clerk never stays
    // without it; the failure then goes on to the strip's message.
    MPSetupConfig(true);
    tvwList(m_model.intListTab())->setFocus();
    // Shown last, when the panel is bound to the current record again.
    if (frame)
        frame->setVisible(true);
    return done;
}

} // namespace workspace

#include "workspace/ui/informationtabs.h"

#include "workspace/arrayname.h"
#include "workspace/panelayout.h"
#include "workspace/ui/bulletinview.h"
#include "workspace/ui/configpanel.h"
#include "workspace/ui/panegeometry.h"

#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace workspace {

namespace {

// The tabbed area's pages begin under its tab row; the layout's tops count from the area's top.
constexpr int infoTabRowTwips = 360;

} // namespace

InformationTabs::InformationTabs(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(arrayName("picForm", 2));
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tbsInfo"));
    const char *pageNames[] = { "tabDownload", "tabConfiguration", "tabBulletins", "tabParts" };
    for (const char *name : pageNames) {
        auto *shown = new QWidget;
        shown->setObjectName(QLatin1String(name));
        m_tabs->addTab(shown, QString());
    }
    m_lblConfig1 = new QLabel(page(InfoPage::Configuration));
    m_lblConfig1->setObjectName(QStringLiteral("lblConfig(1)"));
    m_lblRecherche = new QLabel(page(InfoPage::Parts));
    m_lblRecherche->setObjectName(QStringLiteral("lblRecherche"));
}

InformationTabs::~InformationTabs() = default;

QWidget *InformationTabs::page(InfoPage which) const
{
    return m_tabs->widget(int(which));
}

void InformationTabs::setConfigPanel(ConfigPanel *panel)
{
    m_configPanel = panel;
    if (!panel)
        return;
    // The panel sits in a scroll area of the tab: when the pane leaves it less room than its
    // controls take, the clerk scrolls to the rest instead of losing it under the pane's edge.
    QWidget *configurationPage = page(InfoPage::Configuration);
    if (!m_scrConfig) {
        m_scrConfig = new QScrollArea(configurationPage);
        m_scrConfig->setObjectName(QStringLiteral("scrConfig"));
        m_scrConfig->setFrameShape(QFrame::NoFrame);
        m_scrConfig->setWidgetResizable(true);
        m_scrConfig->viewport()->setAutoFillBackground(false);
    } else if (QWidget *previous = m_scrConfig->takeWidget()) {
        previous->setParent(configurationPage);
        previous->setVisible(false);
    }
    m_scrConfig->setWidget(panel);
    panel->setAutoFillBackground(false); // the tab's own background shows through
    panel->setVisible(true);
}

void InformationTabs::setBulletinsView(BulletinView *view)
{
    m_bulletinsView = view;
    QWidget *bulletins = page(InfoPage::Bulletins);
    auto *fill = new QVBoxLayout(bulletins);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(view);
}

void InformationTabs::layOut(const PaneContents &contents, const PaneLayout &layout, double tx, double ty)
{
    m_tabs->setGeometry(pixelRect(contents.tabStrip, tx, ty));
    const auto inPage = [&](TwipRect r) {
        r.top -= infoTabRowTwips;
        return pixelRect(r, tx, ty);
    };
    const TwipRect config = layout.picConfig;
    m_lblConfig1->setGeometry(inPage({ config.left, 600, config.width, 300 }));
    m_lblRecherche->setGeometry(inPage({ 120, 600, layout.lstPiecesWidth, 345 }));
    if (m_configPanel) {
        QWidget *frame = m_configPanel->picFrame();
        frame->move(twipsToPixels(layout.picFrameLeft, tx), 0);
        // The panel is never smaller than its frame: the scroll area shows the rest.
        if (frame->layout())
            frame->layout()->activate();
        m_configPanel->setMinimumSize(frame->x() + frame->width(), frame->y() + frame->height());
        m_scrConfig->setGeometry(inPage(config));
    }
    if (m_bulletinsView)
        m_bulletinsView->setTextHeight(twipsToPixels(layout.rtxBulletinsHeight, ty));
    // The result list starts at 2040 twips like picConfig at 1200, both counted with the tab row,
    // so that it ends where the layout meant it to, inside its page.
    if (m_partsList)
        m_partsList->setGeometry(inPage({ 120, 2040, layout.lstPiecesWidth, layout.lstPiecesHeight }));
}

} // namespace workspace

#pragma once

#include <QWidget>

class QLabel;
class QScrollArea;
class QTabWidget;

namespace workspace {

class BulletinView;
class ConfigPanel;
struct PaneContents;
struct PaneLayout;

// The pages of the information area, in their tab order.
enum class InfoPage { Download = 0, Configuration = 1, Bulletins = 2, Parts = 3 };

// Pane 2 of the main window, picForm(2): the tabbed information area tbsInfo with its four pages,
// the configuration panel in a scroll area on its page with the caption lblConfig(1) above it, and
// the parts page's caption lblRecherche. The panels of the other subsystems are handed to it, and it
// places them as the pane layout says.
class InformationTabs final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InformationTabs)
public:
    explicit InformationTabs(QWidget *parent = nullptr);
    ~InformationTabs() override;

    QTabWidget *tabs() const { return m_tabs; }
    QWidget *page(InfoPage which) const;
    QLabel *lblConfig1() const { return m_lblConfig1; }
    QLabel *lblRecherche() const { return m_lblRecherche; }

    // Puts the panel on the configuration page, in its scroll area; a panel set before is hidden.
    void setConfigPanel(ConfigPanel *panel);
    // The parts search's result list and the bulletins' tab, sized by the layout; nullptr for none.
    void setPartsList(QWidget *list) { m_partsList = list; }
    // The bulletins' view fills its page.
    void setBulletinsView(BulletinView *view);

    void layOut(
        const PaneContents &contents, const PaneLayout &layout, double twipsPerPixelX, double twipsPerPixelY);

private:
    QTabWidget *m_tabs = nullptr;
    QLabel *m_lblConfig1 = nullptr;
    QLabel *m_lblRecherche = nullptr;
    QScrollArea *m_scrConfig = nullptr; // holds the configuration panel, scrolls when the pane is short
    ConfigPanel *m_configPanel = nullptr;
    QWidget *m_partsList = nullptr;
    BulletinView *m_bulletinsView = nullptr;
};

} // namespace workspace

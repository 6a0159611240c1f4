#pragma once

#include <QObject>
#include <QString>

#include <array>
#include <vector>

namespace workspace {

// The state the main window shares with the configuration panel, the workspace actions and the
// transfer: the pending edit, the selection of lists, the tree shown and the counts of the last
// rebuild. Windows observe it through its signals; the actions read and write it without a window.
class WorkspaceModel final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WorkspaceModel)
    Q_PROPERTY(qint32 lngChange READ lngChange WRITE setLngChange NOTIFY lngChangeChanged)
    Q_PROPERTY(
        bool transferRunning READ transferRunning WRITE setTransferRunning NOTIFY transferRunningChanged)
    Q_PROPERTY(bool downloadChoicesEnabled READ downloadChoicesEnabled WRITE setDownloadChoicesEnabled NOTIFY
            downloadChoicesEnabledChanged)
public:
    // One row per price-list position: column 0 the file code while the clerk has the list ticked,
    // column 1 "1" when the last rebuild found the list to update.
    using Selection = std::vector<std::array<QString, 2>>;

    explicit WorkspaceModel(QObject *parent = nullptr);
    ~WorkspaceModel() override;

    // The pending edit: 0 none, 1 the current list edited, 3 activations.
    qint32 lngChange() const { return m_lngChange; }
    void setLngChange(qint32 value);

    // "tvwList" or "tvwCat": the kind of tree that last got the focus.
    QString strActiveTree() const { return m_strActiveTree; }
    void setStrActiveTree(const QString &value);

    // The list tree shown, 0 to 3, and the catalogue tree shown, 0 or 1.
    qint32 intListTab() const { return m_intListTab; }
    void setIntListTab(qint32 value);
    qint32 intCatTab() const { return m_intCatTab; }
    void setIntCatTab(qint32 value);

    // The ticked catalogue-tree nodes.
    qint32 lngCatChecked() const { return m_lngCatChecked; }
    void setLngCatChecked(qint32 value);

    // The 1-based node of the shown list tree, and of tvwCat(0), that a rebuild selects again; 0 none.
    qint32 lngSelList() const { return m_lngSelList; }
    void setLngSelList(qint32 value) { m_lngSelList = value; }
    qint32 lngSelCat() const { return m_lngSelCat; }
    void setLngSelCat(qint32 value) { m_lngSelCat = value; }

    // The price lists at the last rebuild, and the list position last read from a node key.
    qint32 glListCount() const { return m_glListCount; }
    void setGlListCount(qint32 value) { m_glListCount = value; }
    qint32 glListPos() const { return m_glListPos; }
    void setGlListPos(qint32 value) { m_glListPos = value; }

    // A transfer runs: the main window refuses to close meanwhile.
    bool transferRunning() const { return m_transferRunning; }
    void setTransferRunning(bool running);

    // The download choices may be changed (not in update mode).
    bool downloadChoicesEnabled() const { return m_downloadChoicesEnabled; }
    void setDownloadChoicesEnabled(bool enabled);

    Selection gaListes;

signals:
    void lngChangeChanged(qint32 lngChange);
    void strActiveTreeChanged(const QString &strActiveTree);
    void intListTabChanged(qint32 intListTab);
    void intCatTabChanged(qint32 intCatTab);
    void lngCatCheckedChanged(qint32 lngCatChecked);
    void transferRunningChanged(bool running);
    void downloadChoicesEnabledChanged(bool enabled);

private:
    qint32 m_lngChange = 0;
    QString m_strActiveTree;
    qint32 m_intListTab = 0;
    qint32 m_intCatTab = 0;
    qint32 m_lngCatChecked = 0;
    qint32 m_lngSelList = 0;
    qint32 m_lngSelCat = 0;
    qint32 m_glListCount = 0;
    qint32 m_glListPos = 0;
    bool m_transferRunning = false;
    bool m_downloadChoicesEnabled = true;
};

} // namespace workspace

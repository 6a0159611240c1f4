#pragma once

#include <QWidget>

#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace transfer {

class DownloadOptions;

// The six download options of the download tab, chkMAJ(0..5) with their labels lblCHK(0..5), and
// the search text txtExpList, shown over a DownloadOptions model and placed in twips at the screen's
// ratio. The widget covers the tab (it is transparent); the window that owns the tab puts it there.
// A clerk's tick goes to the model, which decides what is enabled; keys typed into the search text
// go through the model's key rule; leaving the search text runs its validation.
//
// A mouse click on a box first runs the release handler (the main window's: the shown list tree
// takes the focus when it is enabled), then the change of the box; so ticking chkMAJ(2) by mouse
// leaves the focus in the search text, ready to be typed into.
class DownloadOptionsView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DownloadOptionsView)
public:
    explicit DownloadOptionsView(DownloadOptions &options, QWidget *parent = nullptr);

    // chkMAJ_MouseUp: runs when a mouse button is released over a box.
    void setBoxReleaseHandler(std::function<void(int index)> handler) { m_onRelease = std::move(handler); }

    QCheckBox *box(int index) const { return m_boxes[size_t(index)]; }
    QLabel *label(int index) const { return m_labels[size_t(index)]; }
    QLineEdit *searchText() const { return m_text; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void place();
    void placeSearchText();

    DownloadOptions &m_options;
    std::array<QCheckBox *, 6> m_boxes {};
    std::array<QLabel *, 6> m_labels {};
    QLineEdit *m_text = nullptr;
    std::function<void(int)> m_onRelease;
    bool m_releasing = false; // a box's release is being handled; its handler has not run yet
    bool m_textFocusAfterRelease = false;
    int m_designRight = 0;
    int m_designBottom = 0;
};

} // namespace transfer

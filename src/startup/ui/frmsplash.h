#pragma once

#include "startup/statusdisplay.h"

#include <QWidget>

#include <memory>

class QLabel;

namespace startup {

struct AppState;

// The splash window, shown while the program starts. Its picture and texts follow the language of
// the settings; Label1 shows "loading" and then whatever the start-up writes there (the table
// conversion's progress, through setStatus()).
class frmSplash final : public QWidget, public StatusDisplay
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmSplash)
public:
    // Loads the window: the picture of the language, the application title with " Version Beta " and
    // the version (set on `state`), the company line and string 73 in Label1. A language base without
    // texts in the string table is set back to 1000 (French) first.
    explicit frmSplash(AppState &state, QWidget *parent = nullptr);

    // The status text of Label1, repainted at once.
    void setStatus(const QString &text) override;
    QString status() const;
    // Makes the window, shows it without waiting and paints it at once (the start routine's step 5).
    static std::unique_ptr<StatusDisplay> showNew(AppState &state);
    // 1 French, 2 English: the image list's picture shown.
    int pictureNumber() const { return m_pictureNumber; }

private:
    QLabel *Picture1 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    int m_pictureNumber = 1;
};

} // namespace startup

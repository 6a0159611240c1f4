#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace startup {

struct AppState;

// The port a text typed in the options names: the number the text begins with (read leniently,
// rounded halves to even), or nullopt when that is no TCP port (0, negative, beyond 65535).
std::optional<int> portFromText(const QString &text);

// The item of the language list for a language base: 0 French (1000), 1 English (2000), -1 for a
// base that matches neither.
int languageItem(int languageBase);

// The options dialog: working language, working directory, the two behaviour switches, and the
// transfer server's host and port. It is filled from the settings in memory when it is made and
// writes them back, in memory only, on OK; Cancel or any other close stores nothing. Once the focus
// is in the directory box it stays there until the box names a directory that holds the marker
// file: leaving it for any control of the dialog (a click, Tab, Enter) runs the directory check.
//
// The main window makes a fresh instance for each opening:
//   startup::FrmOptions frmOptions(state, {}, this);
//   frmOptions.exec();
class FrmOptions final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmOptions)
public:
    // Whether a file exists, named as the program names it ("C:\QDQD\QDQD.DAT"). Left empty, the
    // program's file operations on state.driveMap answer.
    using FileExists = std::function<bool(const QString &programPath)>;

    FrmOptions(AppState &state, FileExists fileExists = {}, QWidget *parent = nullptr);
    ~FrmOptions() override;

    // The directory check: sets `cancel` and tells the clerk when the directory box's text, followed
    // directly by the marker file's name, names no file.
    void txtRepTravail_Validate(bool &cancel);

    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdDefault_Click();
    void createControls();
    void layOutControls();
    void fitCheckBoxes();
    // Runs the directory check as the focus leaves the box; false when the focus must stay.
    bool directoryLeaves();

    AppState &m_state;
    FileExists m_fileExists;
    bool m_closing = false;
    bool m_validating = false;
    bool m_swallowNextPress = false;

    QGroupBox *Frame1 = nullptr;
    QLabel *lblLangue = nullptr;
    QComboBox *cmbLangue = nullptr;
    QLabel *lblRepTravail = nullptr;
    QLineEdit *txtRepTravail = nullptr;
    QLabel *lblIP = nullptr;
    QLineEdit *txtIP = nullptr;
    QLabel *lblPort = nullptr;
    QLineEdit *txtPort = nullptr;
    QCheckBox *chkSelection = nullptr;
    QCheckBox *chkSauve = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdDefault = nullptr;
    QPushButton *cmdCancel = nullptr;
};

} // namespace startup

#pragma once

#include "startup/modmain.h"

#include <QDialog>

#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace startup {
struct AppState;
}

namespace parts {

class PartsSearchPanel;

// The part-number change dialog: up to four current numbers (txtOri) to delete, or to replace by
// the new numbers beside them (txtNouv). Delete and Replace write the work table ATEFFACE or
// ATREMPLA in the \PRG\ directory through gcnPrg and run the companion program in mode "3" or "2",
// which applies them; after either action both buttons stay disabled. Leaving a current-number
// box lists the parts that begin with it in the search panel's result list, with the panel's line
// limit. Built afresh for each opening, shown modally by the main window's button strip.
class frmStock final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmStock)
public:
    // Runs the companion program in a mode and returns once it has ended (ShellWait's result).
    using CompanionRunner = std::function<qint64(startup::CompanionMode mode)>;

    frmStock(startup::AppState &state, PartsSearchPanel &panel, QWidget *parent = nullptr);
    ~frmStock() override;

    // In place of ShellWait with the state's program runner (tests, a stand-in companion).
    void setCompanionRunner(CompanionRunner runner) { m_runCompanion = std::move(runner); }

    // The longest part number the work tables' fields and the parts file hold.
    static constexpr int maxNumberLength = 15;

    std::array<QLineEdit *, 4> txtOri {};
    std::array<QLineEdit *, 4> txtNouv {};
    QPushButton *cmdRemplace = nullptr;
    QPushButton *cmdEfface = nullptr;
    QPushButton *cmdFermer = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void cmdEfface_Click();
    void cmdRemplace_Click();
    void txtOri_Validate(int Index);
    bool numbersFit(bool withNew);
    bool writeWorkTable(const QString &table, const QString &definition, bool withNew);
    void reportFailure(const QString &procedure, const QString &message);

    startup::AppState &m_state;
    PartsSearchPanel &m_panel;
    CompanionRunner m_runCompanion;
    QLabel *lblAnc = nullptr;
    QLabel *lblNouv = nullptr;
};

} // namespace parts

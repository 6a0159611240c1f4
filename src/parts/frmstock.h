#pragma once

#include <QDialog>

#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace dbase {
class Connection;
}
namespace platform {
class Prompter;
}

namespace parts {

class PartsSink;

// The part-number change dialog: up to four current numbers (txtOri) to delete, or to replace by
// the new numbers beside them (txtNouv). Delete and Replace write the work table ATEFFACE or
// ATREMPLA in the \PRG\ directory of gcnPrg and run the companion program in mode "3" or "2",
// which applies them; after either action both buttons stay disabled. Leaving a current-number
// box lists the parts that begin with it in the main window's result list.
class frmStock final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmStock)
public:
    using StringLookup = std::function<QString(int)>;
    // Runs the companion program with a mode and waits until it has ended; returns its result
    // (-1 when it could not be started).
    using CompanionRunner = std::function<int(const QString &mode)>;

    struct Services
    {
        dbase::Connection &gcnPrg;       // the connection over \PRG\ (work tables, parts file)
        platform::Prompter &prompter;
        StringLookup strings;
        CompanionRunner runCompanion;
        PartsSink &lstPieces;            // the main window's result list
        std::function<QString()> txtMax; // the text of the main window's line limit box
    };

    explicit frmStock(Services services, QWidget *parent = nullptr);
    ~frmStock() override;

    // The longest part number the work tables and the parts file hold.
    static constexpr int maxNumberLength = 15;

    std::array<QLineEdit *, 4> txtOri{};
    std::array<QLineEdit *, 4> txtNouv{};
    QPushButton *cmdRemplace = nullptr;
    QPushButton *cmdEfface = nullptr;
    QPushButton *cmdFermer = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void cmdEfface_Click();
    void cmdRemplace_Click();
    void txtOri_Validate(int index);
    bool numbersFit();
    bool writeWorkTable(const QString &table, const QString &definition, bool withNew);
    void reportFailure(const QString &procedure, const QString &message);

    Services m_services;
    QLabel *lblAnc = nullptr;
    QLabel *lblNouv = nullptr;
};

} // namespace parts

#pragma once

#include "parts/partssink.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;

namespace platform {
class Prompter;
}

namespace parts {

// The part-number search panel of the "Pièces" tab: the line limit txtMax, the number box
// txtRecherche and the result list lstPieces in a fixed-pitch font. Enter in txtRecherche lists,
// after the column-header line, the parts whose number begins with the selected list's group code
// followed by the typed text. The main window places it on the tab, hands it the caption of its
// heading lblRecherche, and lets the part-number change dialog use resultList() and lineLimitText().
class PartsSearchPanel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PartsSearchPanel)
public:
    using StringLookup = std::function<QString(int)>;

    // prgDirectory: the folder of STOCK.DBF and STOCK.NTX. strings: string n of the language in use.
    PartsSearchPanel(QString prgDirectory, platform::Prompter &prompter, StringLookup strings,
                     QWidget *parent = nullptr);
    ~PartsSearchPanel() override;

    void setPrgDirectory(const QString &prgDirectory) { m_prgDirectory = prgDirectory; }
    // The current caption of lblRecherche, whose end carries the group code of the search.
    void setGroupCodeSource(std::function<QString()> rechercheCaption);
    // Sets the captions that come from the string table (lblMax) after a change of language.
    void retranslate();

    // lstPieces as a sink for searches started elsewhere.
    PartsSink &resultList();
    // The text of txtMax, from which other searches read their line limit.
    QString lineLimitText() const;

    QLineEdit *txtMax = nullptr;
    QLineEdit *txtRecherche = nullptr;
    QListWidget *lstPieces = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void txtRecherche_Enter();

    QString m_prgDirectory;
    platform::Prompter &m_prompter;
    StringLookup m_strings;
    std::function<QString()> m_rechercheCaption;
    QLabel *lblMax = nullptr;
    QLabel *txtRechGroupe = nullptr;
    std::unique_ptr<PartsSink> m_resultSink;
};

} // namespace parts

#pragma once

#include "parts/partssink.h"

#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;

namespace startup {
struct AppState;
}

namespace parts {

// The part-number search panel of the "Pièces" tab: the line limit txtMax, the number box
// txtRecherche and the result list lstPieces in a fixed-pitch font. Enter in txtRecherche lists,
// after the column-header line, the parts whose number begins with the group code at the end of
// the main window's heading lblRecherche followed by the typed text, from STOCK.DBF and STOCK.NTX
// in the store system's \PRG\ directory (gvRepPrg, found through the drive map).
//
// The main window keeps lblRecherche (its node click writes the caption) and places the panel on
// its parts tab; the part-number change dialog lists into resultList() and reads lineLimitText().
class PartsSearchPanel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PartsSearchPanel)
public:
    PartsSearchPanel(QLabel *lblRecherche, startup::AppState &state, QWidget *parent = nullptr);
    ~PartsSearchPanel() override;

    // lstPieces as the sink of searches started elsewhere.
    PartsSink &resultList();
    // The text of txtMax, from which other searches read their line limit.
    QString lineLimitText() const;

    // The folder of this machine that holds STOCK.DBF and STOCK.NTX: gvRepPrg through the drive map.
    static QString stockDirectory(const startup::AppState &state);
    // Runs one search into a sink and shows string 79 when it fails; the lines listed stay.
    static void search(startup::AppState &state, PartsSink &sink, const QString &strNumero, qint32 lngMax);

    QLineEdit *txtMax = nullptr;
    QLineEdit *txtRecherche = nullptr;
    QListWidget *lstPieces = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void txtRecherche_Enter();

    QLabel *m_lblRecherche;
    startup::AppState &m_state;
    QLabel *lblMax = nullptr;
    QLabel *txtRechGroupe = nullptr;
    std::unique_ptr<PartsSink> m_resultSink;
};

} // namespace parts

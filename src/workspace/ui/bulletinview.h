#pragma once

#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;

namespace workspace {

class BulletinBook;

// The bulletin tab's controls: the frame Frame2 with the advertiser list cmbAnnonceur and the subject
// list cmbSujet, and below it rtxBulletins, which shows the chosen bulletin as plain text (never
// read as rich text or HTML). The book holds the bulletins and the choices; the view shows them and
// passes the clerk's choices on. Call refresh() after the book's SetupBulletin.
class BulletinView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BulletinView)
public:
    explicit BulletinView(BulletinBook &book, QWidget *parent = nullptr);
    ~BulletinView() override;

    // Shows the book's lists, choices and text.
    void refresh();
    // The height of the text box, in pixels, as the pane layout gives it.
    void setTextHeight(int pixels);

    QComboBox *cmbAnnonceur() const { return m_cmbAnnonceur; }
    QComboBox *cmbSujet() const { return m_cmbSujet; }
    QPlainTextEdit *rtxBulletins() const { return m_rtxBulletins; }

private:
    void fillSubjects();
    void showText();

    BulletinBook &m_book;
    QGroupBox *m_frame2 = nullptr;
    QLabel *m_lblAnnonceur = nullptr;
    QComboBox *m_cmbAnnonceur = nullptr;
    QLabel *m_lblSujet = nullptr;
    QComboBox *m_cmbSujet = nullptr;
    QPlainTextEdit *m_rtxBulletins = nullptr;
};

} // namespace workspace

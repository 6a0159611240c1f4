#pragma once

#include "workspace/actionhost.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

namespace workspace {

// The catalogue category dialog: the used categories of the selected catalogue, one line each
// (suggested code, description, code in use, in a fixed-pitch font), OK (enabled once a line is
// clicked) and Annuler. It shows what association prepared and returns the clerk's choice; the
// filing itself is association's (workspace/association.h).
class frmCatalog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmCatalog)
public:
    explicit frmCatalog(const CatalogView &view, QWidget *parent = nullptr);
    ~frmCatalog() override;

    // Shows the dialog modally over `owner` and returns how it closed.
    static CatalogChoice showModal(const CatalogView &view, QWidget *owner);
    // How it closed: OK with the line chosen, or not.
    CatalogChoice choice() const;

    QLabel *lblCat() const { return m_lblCat; }
    QLabel *lblCatgroupe() const { return m_lblCatgroupe; }
    QListWidget *lstCatgroupe() const { return m_lstCatgroupe; }
    QPushButton *OKButton() const { return m_okButton; }
    QPushButton *CancelButton() const { return m_cancelButton; }

private:
    QLabel *m_lblCat = nullptr;
    QLabel *m_lblCatgroupe = nullptr;
    QListWidget *m_lstCatgroupe = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    bool m_ok = false;
};

} // namespace workspace

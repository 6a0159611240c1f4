#pragma once

#include "platform/prompter.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace platform {

// The Prompter of the running program: Qt message boxes and input dialogs.
class WidgetPrompter final : public Prompter
{
public:
    Answer message(const QString &text, const QString &title, Buttons buttons, Icon icon) override;
    std::optional<QString> input(
        const QString &prompt, const QString &title, const QString &defaultText) override;
    void setParentWindow(QWidget *parent) override { m_parent = parent; }

    // Shown as the title of boxes that give none of their own.
    void setApplicationTitle(const QString &title) override { m_applicationTitle = title; }

    // Whether the boxes' own buttons speak French (Oui, Non, Annuler), asked at every box, as the
    // store's language may change while the program runs. Unset: English.
    void setFrench(std::function<bool()> isFrench) { m_isFrench = std::move(isFrench); }

private:
    QString titleOr(const QString &title) const { return title.isEmpty() ? m_applicationTitle : title; }

    QPointer<QWidget> m_parent;
    QString m_applicationTitle;
    std::function<bool()> m_isFrench;
};

} // namespace platform

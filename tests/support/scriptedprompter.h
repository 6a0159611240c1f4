#pragma once

#include "platform/prompter.h"

#include <QStringList>

#include <deque>
#include <optional>
#include <utility>

namespace testsupport {

// A Prompter that answers from a script and records every question. A question it was not given an
// answer for fails the test, so a test always says which boxes it expects.
class ScriptedPrompter final : public platform::Prompter
{
public:
    struct Asked
    {
        QString text;
        QString title;
        bool isInput = false;
    };

    void expectMessage(Answer answer) { m_answers.push_back(answer); }
    void expectInput(std::optional<QString> text)
    {
        m_inputs.push_back({ text.has_value(), text.value_or(QString()) });
    }

    Answer message(const QString &text, const QString &title, Buttons buttons, Icon icon) override;
    std::optional<QString> input(
        const QString &prompt, const QString &title, const QString &defaultText) override;

    const std::vector<Asked> &asked() const { return m_asked; }
    QStringList texts() const;
    bool allAnswered() const { return m_answers.empty() && m_inputs.empty(); }
    void clear();

private:
    std::deque<Answer> m_answers;
    std::deque<std::pair<bool, QString>> m_inputs; // answered, text (a cancel when not answered)
    std::vector<Asked> m_asked;
};

} // namespace testsupport

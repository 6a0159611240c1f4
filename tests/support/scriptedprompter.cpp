/*
 * Plays back scripted answers, first in, first out, with separate queues for message boxes and
 * input boxes. Each question is recorded before its answer is looked up, so an unexpected one also
 * appears in texts().
 */
#include "scriptedprompter.h"

#include <gtest/gtest.h>

namespace testsupport {

platform::Prompter::Answer ScriptedPrompter::message(const QString &text, const QString &title, Buttons, Icon)
{
    m_asked.push_back({ text, title, false });
    // front() is undefined on an empty queue. ADD_FAILURE does not return, so a cancel is handed
    // back to let the caller finish.
    if (m_answers.empty()) {
        ADD_FAILURE() << "unexpected message box: " << text.toStdString();
        return Answer::Cancel;
    }
    const Answer answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

std::optional<QString> ScriptedPrompter::input(const QString &prompt, const QString &title, const QString &)
{
    m_asked.push_back({ prompt, title, true });
    if (m_inputs.empty()) {
        ADD_FAILURE() << "unexpected input box: " << prompt.toStdString();
        return std::nullopt;
    }
    // The pair is copied out, so the text survives pop_front().
    const auto [answered, text] = m_inputs.front();
    m_inputs.pop_front();
    if (!answered)
        return std::nullopt;
    return text;
}

QStringList ScriptedPrompter::texts() const
{
    QStringList result;
    for (const Asked &a : m_asked)
        result << a.text;
    return result;
}

void ScriptedPrompter::clear()
{
    m_answers.clear();
    m_inputs.clear();
    m_asked.clear();
}

} // namespace testsupport

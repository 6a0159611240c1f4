#pragma once

#include "workspace/activation.h"

#include <memory>

class QWidget;

namespace startup {
struct AppState;
class FrmQuestion;
}

namespace workspace {

// The question box of one activation run over the program's frmQuestion: one dialog instance for
// the run, shown once per question, unloaded at the end.
class FrmQuestionBox final : public QuestionBox
{
public:
    FrmQuestionBox(startup::AppState &state, QWidget *owner);
    ~FrmQuestionBox() override;

    QuestionAnswer ask(const Question &question) override;
    void unload() override;

    startup::FrmQuestion &frmQuestion() { return *m_box; }

private:
    std::unique_ptr<startup::FrmQuestion> m_box;
};

} // namespace workspace

/*
 * Activates ticked price lists in one pass over grsPrixList. For each ticked list, run() moves to
 * its record, askList() collects the answers and writeList() puts them in the batch; a single
 * SauveChange at the end settles the whole batch. Answers live in the run object, so one given for
 * all lists serves the lists after it. The recordset must be in batch mode before the first write
 * and goes back to optimistic mode once the batch is settled.
 */
#include "workspace/activation.h"

#include "dbase/recordset.h"
#include "platform/prompter.h"
#include "startup/pricetables.h"
#include "workspace/actionsupport.h"

#include <optional>

namespace workspace {

namespace px = startup::prixlist;
using actions::fieldText;

// A code of blanks counts as empty, since fieldText strips them. With CODEQDX blank and CODEUNI
// "12" the result is "12", and CODEACK is not read.
QString defaultGroupCode(const dbase::Recordset &grsPrixList)
{
    for (const int position : { px::CodeQdx, px::CodeUni, px::CodeAck }) {
        const QString code = fieldText(grsPrixList.value(position));
        if (!code.isEmpty())
            return code;
    }
    return fieldText(grsPrixList.value(px::CodeUap));
}

namespace {

// One activation run: the answers it carries from list to list, and what the question box's
// controls hold between its shows (the option and the department stay as the clerk left them).
class ActivationRun
{
public:
    ActivationRun(const ActionData &data, ActionHost &host, QuestionBox &box)
        : m_data(data)
        , m_host(host)
        , m_box(box)
        , rs(data.grsPrixList)
    {
    }

    void run();

private:
    void report(const platform::Error &error);
    void reportIf(const platform::Result<void> &result)
    {
        if (!result)
            report(result.error());
    }
    // Shows the box; nullopt after Abandon.
    std::optional<QuestionAnswer> show(Question question);
    // Asks the questions of the current list; false after Abandon.
    bool askList();
    void writeList();

    const ActionData &m_data;
    ActionHost &m_host;
    QuestionBox &m_box;
    dbase::Recordset &rs;

    bool abandoned = false; // nothing more is asked or written in this run
    QString title;
    bool optionTicked = false;
    QString department;

    // The kept matrix and supplier answers. Their "Toutes" flags turn 1 when the option was
    // ticked, and the question is then not asked again in this run.
    QString strMatrice;
    qint16 intMatriceToutes = 0;
    QString strFournis;
    qint16 intFournisToutes = 0;
    // 1 once the option of the group code question was ticked: later lists take their proposed
    // code unasked.
    qint16 intCodesProposes = 0;
    QString strGroupe;
    // Whether the loop met a ticked list, already activated or not.
    bool blnListeCochee = false;
};

void ActivationRun::report(const platform::Error &error)
{
    const QString contact = m_data.gvContact.isEmpty() ? m_data.str(34) : m_data.gvContact;
    m_data.prompter.message(
        QStringLiteral("errMPActivate: %1\n%2").arg(actions::numberAndDescription(error), contact), QString(),
        platform::Prompter::Buttons::Ok);
}

// Carries the option and department from one show to the next. After Abandon they keep their old
// values, because the answer's other members mean nothing then.
std::optional<QuestionAnswer> ActivationRun::show(Question question)
{
    question.title = title;
    question.optionTicked = optionTicked;
    question.department = department;
    QuestionAnswer answer = m_box.ask(question);
    if (answer.button == QuestionAnswer::Button::Abandon) {
        abandoned = true;
        return std::nullopt;
    }
    optionTicked = answer.option;
    department = answer.department;
    return answer;
}

// Asks for the matrix, then the supplier, then the group code with the department. Nothing is
// written here, so leaving half way keeps the current record as it was.
bool ActivationRun::askList()
{
    const QString lineBreak = QStringLiteral("\n");
    strGroupe.clear();
    for (const bool supplier : { false, true }) {
        qint16 &toutes = supplier ? intFournisToutes : intMatriceToutes;
        QString &kept = supplier ? strFournis : strMatrice;
        // The kept answer goes on to this list as it stands.
        if (toutes != 0)
            continue;
        Question question;
        question.question = lineBreak + m_data.str(supplier ? 132 : 15);
        question.entryCaption = m_data.str(supplier ? 14 : 63);
        // Even when the answer is not for all lists, it is the proposal for the next one.
        question.proposed = kept;
        question.optionCaption = m_data.str(144);
        question.departmentCaption = m_data.str(13);
        const auto answer = show(question);
        if (!answer)
            return false;
        kept = answer->text;
        toutes = answer->option ? 1 : 0;
    }

    const QString proposed = defaultGroupCode(rs);
    const dbase::Value optional = rs.value(px::PasObliger);
    // An empty PASOBLIGER neither asks for the required mark nor lets a blank code through.
    const bool optionalFalse = optional.type() == dbase::Value::Type::Logical && !optional.toBool();
    const bool optionalTrue = optional.toBool();
    const QString departem = fieldText(rs.value(px::Departem));
    // Replaces the department left by the previous list, so the group code question opens on this
    // list's own, or on "F".
    department = departem.isEmpty() ? QStringLiteral("F") : departem;

    // With PASOBLIGER False, a missing code still brings up the question, whatever was ticked
    // before.
    if (intCodesProposes == 1 && !(proposed.isEmpty() && optionalFalse)) {
        strGroupe = proposed;
        return true;
    }
    do {
        Question question;
        question.question = lineBreak + m_data.str(134);
        if (optionalFalse)
            question.question += lineBreak + lineBreak + m_data.str(143);
        question.entryCaption = m_data.str(10);
        question.proposed = proposed;
        question.showDepartment = true;
        question.departmentCaption = m_data.str(13);
        question.optionCaption = m_data.str(145);
        // The three questions share optionTicked. Without this reset the box would open with the
        // tick left by the question before it, or by a refused blank answer.
        optionTicked = false;
        const auto answer = show(question);
        if (!answer)
            return false;
        strGroupe = answer->text;
        // A blank code passes only when PASOBLIGER is True; otherwise the question returns with
        // the original proposal.
        intCodesProposes = answer->option ? 1 : 0;
    } while (strGroupe.trimmed().isEmpty() && !optionalTrue);
    return true;
}

// Works on the record run() made current. An empty matrix or supplier answer leaves the record's
// own value in place.
void ActivationRun::writeList()
{
    reportIf(rs.setValue(px::CodeGro, dbase::Value(strGroupe.toUpper())));
    if (!strMatrice.isEmpty()) {
        // The cut comes before the trim, so leading blanks use up room: two blanks and "abcdefgh"
        // are cut to two blanks and "abcdef", stored as "ABCDEF".
        reportIf(rs.setValue(px::FicFamille, dbase::Value(strMatrice.left(8).trimmed().toUpper())));
        reportIf(rs.setValue(px::LFamille, dbase::Value(true)));
    }
    if (!strFournis.isEmpty())
        reportIf(rs.setValue(px::Fournis, dbase::Value(strFournis.left(25).trimmed().toUpper())));
    reportIf(rs.setValue(px::Utiliser, dbase::Value(true)));
    for (const int position : { px::ChDesc1, px::ChDesc2, px::ChCout })
        reportIf(rs.setValue(position, dbase::Value(true)));
    reportIf(rs.setValue(px::Departem, dbase::Value(department)));
    reportIf(rs.update()); // kept in the batch until the save
}

void ActivationRun::run()
{
    // A pending edit is settled alone; the activation has to be started again afterwards.
    if (m_host.lngChange() != 0) {
        m_host.SauveChange(m_host.lngChange());
        return;
    }

    const platform::Result<void> batch = rs.reopen(dbase::LockType::BatchOptimistic);
    reportIf(batch);
    if (batch) {
        rs.moveFirst();
        SelectionTable &gaListes = m_data.gaListes;
        for (int i = 0; i < int(gaListes.size()) && !abandoned; ++i) {
            if (gaListes[std::size_t(i)][0].isEmpty())
                continue;
            // Row i of gaListes stands for the record i places after the first, so the table and
            // the recordset must keep the same order.
            rs.moveFromFirst(i);
            title = fieldText(rs.value(px::Desc));
            // The first question of each list opens with its option ticked; the supplier question
            // then opens as the matrix question was left.
            optionTicked = true;
            blnListeCochee = true;
            // Already activated. An empty UTILISER is a list the trees show as not activated, so
            // it is asked and activated like one; skipping it would leave it out of reach for good.
            if (rs.value(px::Utiliser).toBool())
                continue;
            // Abandon drops this list only. Lists written earlier stay in the batch and are still
            // settled below.
            if (!askList())
                break;
            writeList();
            // Makes the step after the loop call SauveChange; with no list written the code stays
            // 0 and nothing is saved.
            m_host.setLngChange(3);
        }
    }

    if (m_host.lngChange() != 0)
        m_host.SauveChange(m_host.lngChange());

    // What the batch still holds (the answer was No) is dropped here.
    reportIf(rs.reopen(dbase::LockType::Optimistic));

    // Comes after the reopening, so the trees are rebuilt from the settled records.
    if (blnListeCochee) {
        m_host.rebuildTrees();
    } else {
        m_data.prompter.message(
            m_data.str(141), QString(), platform::Prompter::Buttons::Ok, platform::Prompter::Icon::Warning);
    }
    m_box.unload();
}

} // namespace

void MPActivate(const ActionData &data, ActionHost &host, QuestionBox &frmQuestion)
{
    ActivationRun(data, host, frmQuestion).run();
}

} // namespace workspace

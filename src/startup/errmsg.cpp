/*
 * Builds the error text once and hands it to one outlet: the window hook first, the prompter next,
 * and none when both are unset.
 */
#include "startup/errmsg.h"

#include "platform/prompter.h"
#include "startup/appstate.h"

namespace startup {

QString errMsgText(const QString &gsErrMsg, const QString &gvContact)
{
    return gsErrMsg + QStringLiteral("\r\n") + gvContact;
}

void ShowErrMsg(AppState &state)
{
    const QString text = errMsgText(state.gsErrMsg, state.gvContact);
    if (state.showErrorWindow)
        state.showErrorWindow(text);
    else if (state.prompter)
        state.prompter->message(text);
}

} // namespace startup

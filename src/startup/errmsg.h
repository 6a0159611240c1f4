#pragma once

#include <QString>

namespace startup {

struct AppState;

// The error window's text: gsErrMsg, a line break (carriage return and line feed) and the contact
// line.
QString errMsgText(const QString &gsErrMsg, const QString &gvContact);

// Shows state.gsErrMsg with the contact line in the error window (state.showErrorWindow), or through
// the prompter as an OK box when no window is wired (tests).
void ShowErrMsg(AppState &state);

} // namespace startup

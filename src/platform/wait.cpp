#include "platform/wait.h"

namespace platform {

SignalWait::Outcome SignalWait::exec(int timeoutMs)
{
    if (m_state->signalled)
        return Outcome::Signalled;
    QTimer timer;
    bool timedOut = false;
    if (timeoutMs >= 0) {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &m_context, [this, &timedOut]() {
            timedOut = true;
            m_state->loop.quit();
        });
        timer.start(timeoutMs);
    }
    // Keep the state alive even when a handler inside the loop ends the owner's scope unexpectedly.
    const std::shared_ptr<State> keep = m_state;
    keep->loop.exec();
    if (keep->signalled)
        return Outcome::Signalled;
    return timedOut ? Outcome::TimedOut : Outcome::Interrupted;
}

void pause(int milliseconds)
{
    if (milliseconds <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace platform

#pragma once

#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <memory>

namespace platform {

// The one way the program blocks a flow until something happens: a nested event loop that ends when
// an awaited signal arrives or a time limit passes. The user interface stays live and the CPU idle
// meanwhile; nothing spins.
//
//   SignalWait wait;
//   wait.on(process, &QProcess::finished);   // connect before the event can happen
//   ... start the work ...
//   wait.exec();                              // returns at once when the signal came already
class SignalWait final
{
public:
    // Interrupted: the event loops were told to end (the application quits).
    enum class Outcome { Signalled, TimedOut, Interrupted };

    SignalWait()
        : m_state(std::make_shared<State>())
    {
    }
    SignalWait(const SignalWait &) = delete;
    SignalWait &operator=(const SignalWait &) = delete;

    // Ends the wait when `sender` emits `signal`. May be called for several signals.
    template <typename Sender, typename Signal> void on(const Sender *sender, Signal signal)
    {
        std::weak_ptr<State> state = m_state;
        QObject::connect(sender, signal, &m_context, [state]() {
            if (auto s = state.lock()) {
                s->signalled = true;
                s->loop.quit();
            }
        });
    }

    bool signalled() const { return m_state->signalled; }

    // Waits until one of the signals was emitted (also before exec()), or `timeoutMs` passed; a
    // negative time limit waits without one.
    Outcome exec(int timeoutMs = -1);

private:
    struct State
    {
        QEventLoop loop;
        bool signalled = false;
    };
    std::shared_ptr<State> m_state;
    QObject m_context; // the connections end with the wait
};

// Waits `milliseconds` in the event loop: windows repaint, events are handled, the thread sleeps.
void pause(int milliseconds);

} // namespace platform

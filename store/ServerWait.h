#pragma once
// Waiting for a database server without freezing the window. A call of the
// shared connection to a server (a statement, a commit, connecting) runs on
// a thread of its own (store/StatementThread.h) while the thread that asked
// for it waits here. The user-interface room installs a hook that keeps the
// window painting and, after a moment, offers to stop waiting; store knows no
// widget. Without a hook the waiting thread simply blocks, and the statement
// timeout still bounds the wait.

#include <QDeadlineTimer>
#include <QObject>

#include <functional>
#include <memory>

namespace fb {
struct CallState;
}

// How a wait ended.
enum class WaitEnd {
    Answered,    // the call has ended, successfully or not
    Interrupted, // the user chose to stop waiting
    TimedOut,    // the statement timeout passed without an answer
};

// One call being waited for, as the hook sees it. Belongs to the waiting
// thread and lives as long as the wait.
class ServerWait : public QObject {
    Q_OBJECT
public:
    ServerWait(std::shared_ptr<fb::CallState> state, QDeadlineTimer deadline, int timeoutSeconds);
    ~ServerWait() override;

    // Whether the call has ended; safe to ask at any time.
    bool isAnswered() const;
    // When the statement timeout runs out.
    QDeadlineTimer deadline() const { return m_deadline; }
    int timeoutSeconds() const { return m_timeoutSeconds; }

signals:
    // Delivered by the waiting thread's event loop once the call has ended.
    void answered();

private:
    std::shared_ptr<fb::CallState> m_state;
    QDeadlineTimer m_deadline;
    int m_timeoutSeconds;
};

// The hook returns when the call has ended (Answered), when the user stops
// waiting (Interrupted) or at the deadline (TimedOut). It is called on the
// user-interface thread only; an empty hook brings back the plain blocking
// wait.
using ServerWaitHook = std::function<WaitEnd(ServerWait &)>;
void setServerWaitHook(ServerWaitHook hook);

// True while the user-interface thread waits for a server inside the hook.
// Events are handled meanwhile, but no other command may start and nothing
// may send a statement on the shared connection: a call made now is refused
// with StoreError.
bool IsWaitingForServer();

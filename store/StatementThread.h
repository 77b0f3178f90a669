#pragma once
// The one place where the shared connection's calls to a server leave the
// user-interface thread. A server that stops answering (a stopped process,
// a frozen machine) blocks the calling thread inside the database client
// until it answers again, and nothing in the client bounds that. So each call
// runs here, on a thread of its own, while the caller waits through the
// ServerWait hook; when the wait ends without an answer (the user's "Przerwij"
// or the statement timeout), the caller aborts the attachment, which ends the
// blocked call at once, and the connection is given up.
//
// One call at a time: the shared connection is used from the user-interface
// thread only, which waits for each call before it makes the next.

#include "store/Failure.h"

#include <functional>
#include <memory>

namespace fb {

class StatementThread {
public:
    StatementThread();
    ~StatementThread();
    StatementThread(const StatementThread &) = delete;
    StatementThread &operator=(const StatementThread &) = delete;

    // Runs job on the statement thread and waits for it (ServerWait.h).
    // What job throws is thrown here. When the wait ends without an answer,
    // abort runs on this thread and must make job end at once (the
    // attachment's abort does); then the error that says so is thrown
    // (IsAbortedWait). job may use anything of the caller's: it has always
    // ended when run returns.
    void run(const std::function<void()> &job, const std::function<void()> &abort);

    // For a call that cannot be aborted (connecting: there is no attachment
    // yet). job must own everything it uses. When the wait ends without an
    // answer, abandon runs on this thread (it must see to it that what job
    // makes later is given back), job is left to end on its own, and the
    // error is thrown at once.
    void runDetachable(std::function<void()> job, const std::function<void()> &abandon);

    // The thread and its one job slot (StatementThread.cpp).
    struct Worker;

private:
    std::shared_ptr<Worker> worker();
    void leaveWorker();

    std::shared_ptr<Worker> m_worker;
};

// Whether the error says that a wait for the server was ended without an
// answer (it also counts as a lost connection: the attachment is gone).
bool IsAbortedWait(const StoreError &error);

} // namespace fb

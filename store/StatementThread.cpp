#include "store/StatementThread.h"

#include "store/ServerWait.h"
#include "store/StoreLimits.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QThread>

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include <ibase.h>

namespace fb {

// What the two threads share about one call.
struct CallState {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::exception_ptr error;
    ServerWait *wait = nullptr; // told when the call ends, while it is set
};

struct StatementThread::Worker {
    std::mutex mutex;
    std::condition_variable wake;
    std::function<void()> job;
    bool quit = false;
    std::thread thread;
};

} // namespace fb

namespace {

using fb::CallState;

// Most calls are answered within a moment: they are waited for without an
// event loop, so a quick statement handles no events in its middle.
constexpr std::chrono::milliseconds QuickAnswer(30);

ServerWaitHook g_hook;
int g_waiting = 0; // waits inside the hook on the user-interface thread

void workerLoop(const std::shared_ptr<fb::StatementThread::Worker> &worker);

bool onApplicationThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// A call made while another is waited for comes from an event handled
// during the wait: the connection is busy.
void refuseNestedCall()
{
    if (g_waiting > 0)
        throw StoreError(QStringLiteral("Poprzednie polecenie czeka jeszcze na odpowiedź serwera."));
}

WaitEnd blockUntil(CallState &state, QDeadlineTimer deadline)
{
    std::unique_lock lock(state.mutex);
    const bool done = state.ended.wait_for(lock, deadline.remainingTimeAsDuration(), [&] { return state.done; });
    return done ? WaitEnd::Answered : WaitEnd::TimedOut;
}

bool isDone(CallState &state)
{
    std::lock_guard lock(state.mutex);
    return state.done;
}

WaitEnd waitFor(const std::shared_ptr<CallState> &state)
{
    const int seconds = CurrentStoreLimits().statementTimeoutSeconds;
    const QDeadlineTimer deadline(std::chrono::seconds{seconds});
    {
        std::unique_lock lock(state->mutex);
        if (state->ended.wait_for(lock, QuickAnswer, [&] { return state->done; }))
            return WaitEnd::Answered;
    }
    if (!g_hook || !onApplicationThread())
        return blockUntil(*state, deadline);

    ServerWait wait(state, deadline, seconds);
    ++g_waiting;
    const auto leave = qScopeGuard([] { --g_waiting; });
    const WaitEnd end = g_hook(wait);
    if (isDone(*state))
        return WaitEnd::Answered;
    // A hook that returns before the end keeps nobody from waiting.
    return end == WaitEnd::Answered ? blockUntil(*state, deadline) : end;
}

void rethrowFailure(CallState &state)
{
    std::lock_guard lock(state.mutex);
    if (state.error)
        std::rethrow_exception(state.error);
}

// The call ends without an answer: the attachment is gone, which the codes
// say, so that the connection is forgotten and made again next time.
[[noreturn]] void throwAborted(WaitEnd end)
{
    StoreError error(end == WaitEnd::TimedOut
                         ? QStringLiteral("Serwer nie odpowiedział w ciągu %1 s; przerwano czekanie.")
                               .arg(CurrentStoreLimits().statementTimeoutSeconds)
                         : QStringLiteral("Przerwano czekanie na odpowiedź serwera."));
    error.setDetails({int(isc_network_error), int(isc_cancelled)}, 0, {});
    throw error;
}

// Hands job to the worker; the state learns when it has ended.
void start(fb::StatementThread::Worker &worker, const std::shared_ptr<CallState> &state, std::function<void()> job)
{
    std::lock_guard lock(worker.mutex);
    worker.job = [state, job = std::move(job)] {
        std::exception_ptr error;
        try {
            job();
        } catch (...) {
            error = std::current_exception();
        }
        std::lock_guard lock(state->mutex);
        state->error = error;
        state->done = true;
        state->ended.notify_all();
        // Posted, not called: the wait belongs to the other thread. It cannot
        // go away meanwhile, since it is unset under this lock first.
        if (ServerWait *wait = state->wait)
            QMetaObject::invokeMethod(wait, [wait] { emit wait->answered(); }, Qt::QueuedConnection);
    };
    worker.wake.notify_one();
}

void workerLoop(const std::shared_ptr<fb::StatementThread::Worker> &worker)
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(worker->mutex);
            worker->wake.wait(lock, [&] { return worker->job || worker->quit; });
            if (!worker->job)
                return;
            job = std::exchange(worker->job, nullptr);
        }
        job();
    }
}

} // namespace

ServerWait::ServerWait(std::shared_ptr<fb::CallState> state, QDeadlineTimer deadline, int timeoutSeconds)
    : m_state(std::move(state)), m_deadline(deadline), m_timeoutSeconds(timeoutSeconds)
{
    std::lock_guard lock(m_state->mutex);
    m_state->wait = this;
    // Ended before anyone listened: told all the same.
    if (m_state->done)
        QMetaObject::invokeMethod(this, [this] { emit answered(); }, Qt::QueuedConnection);
}

ServerWait::~ServerWait()
{
    std::lock_guard lock(m_state->mutex);
    m_state->wait = nullptr;
}

bool ServerWait::isAnswered() const { return isDone(*m_state); }

void setServerWaitHook(ServerWaitHook hook) { g_hook = std::move(hook); }

bool IsWaitingForServer() { return g_waiting > 0; }

namespace fb {

StatementThread::StatementThread() = default;

StatementThread::~StatementThread()
{
    if (!m_worker)
        return;
    {
        std::lock_guard lock(m_worker->mutex);
        m_worker->quit = true;
    }
    m_worker->wake.notify_one();
    m_worker->thread.join();
}

std::shared_ptr<StatementThread::Worker> StatementThread::worker()
{
    if (!m_worker) {
        m_worker = std::make_shared<Worker>();
        m_worker->thread = std::thread(workerLoop, m_worker);
    }
    return m_worker;
}

// The worker ends once its job has; the next call gets a new one.
void StatementThread::leaveWorker()
{
    {
        std::lock_guard lock(m_worker->mutex);
        m_worker->quit = true;
    }
    m_worker->wake.notify_one();
    m_worker->thread.detach();
    m_worker.reset();
}

void StatementThread::run(const std::function<void()> &job, const std::function<void()> &abort)
{
    refuseNestedCall();
    auto state = std::make_shared<CallState>();
    start(*worker(), state, [&job] { job(); });
    const WaitEnd end = waitFor(state);
    if (end == WaitEnd::Answered) {
        rethrowFailure(*state);
        return;
    }
    abort();
    // The abort ends the blocked call at once; job uses the caller's objects,
    // so it must have ended before anything goes on.
    std::unique_lock lock(state->mutex);
    state->ended.wait(lock, [&] { return state->done; });
    throwAborted(end);
}

void StatementThread::runDetachable(std::function<void()> job, const std::function<void()> &abandon)
{
    refuseNestedCall();
    auto state = std::make_shared<CallState>();
    start(*worker(), state, std::move(job));
    const WaitEnd end = waitFor(state);
    if (end == WaitEnd::Answered) {
        rethrowFailure(*state);
        return;
    }
    abandon();
    leaveWorker();
    throwAborted(end);
}

bool IsAbortedWait(const StoreError &error)
{
    return error.hasCode(isc_cancelled) && error.hasCode(isc_network_error);
}

} // namespace fb

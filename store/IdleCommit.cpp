#include "store/IdleCommit.h"

#include "store/ServerWait.h"
#include "store/StoreLimits.h"
#include "store/UnitOfWork.h"
#include "store/mojeDB.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>

namespace {

QPointer<QTimer> g_timer;

void commitWhenIdle();

// The timer belongs to the application object, so it goes with it; without
// an application (a tool, a benchmark) there is no idle commit.
QTimer *timer()
{
    if (!g_timer && QCoreApplication::instance()) {
        g_timer = new QTimer(QCoreApplication::instance());
        g_timer->setSingleShot(true);
        QObject::connect(g_timer, &QTimer::timeout, g_timer, &commitWhenIdle);
    }
    return g_timer;
}

void start()
{
    QTimer *t = timer();
    if (!t)
        return;
    const int seconds = CurrentStoreLimits().idleCommitSeconds;
    if (seconds > 0)
        t->start(seconds * 1000);
    else
        t->stop();
}

void commitWhenIdle()
{
    if (!IsTransactionActive())
        return;
    // Inside a modal dialog (or the notice's wait, or a wait for the
    // server) a command is half done, and what it does next, a rollback
    // included, counts on its transaction: try again after another idle
    // period.
    if (QThread::currentThread()->loopLevel() > 1 || UnitOfWork::isOpen() || IsWaitingForServer()) {
        start();
        return;
    }
    CommitShowingFailure();
}

} // namespace

namespace IdleCommit {

void NoteUserActivity()
{
    if (g_timer && g_timer->isActive())
        start();
}

void TransactionStarted() { start(); }

} // namespace IdleCommit

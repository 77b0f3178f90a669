#pragma once
// One unit of work on the shared transaction: what a command changes is
// committed together or not at all.
//
//   UnitOfWork work;                 // starts the shared transaction, or joins it
//   DeleteSomething(...);            // statements throw StoreError on failure
//   InsertSomething(...);
//   work.commit();                   // both, or (on an exception) neither
//
// The outermost unit owns the transaction: its commit() commits, and when it
// is left without a commit (an exception, an early return) everything since
// it started is rolled back. A unit opened inside another joins it: its
// commit() leaves the commit to the outer unit, and leaving it without a
// commit marks the whole unit failed, so the outer commit() rolls back and
// throws instead of storing half of the work.
//
// A transaction that reads left open when the outermost unit starts is
// joined too: committing or rolling back reads loses nothing. While a unit is
// open, CommitIfActive() and the commits of the read helpers leave the
// transaction to it, and the idle commit waits for it.

#include "store/FailureReasons.h"

#include <QtGlobal>

class UnitOfWork {
public:
    // Connects when needed and starts the shared transaction (or joins the
    // one that is active). Throws StoreError when it cannot.
    UnitOfWork();
    ~UnitOfWork();
    UnitOfWork(const UnitOfWork &) = delete;
    UnitOfWork &operator=(const UnitOfWork &) = delete;

    // The outermost unit commits everything since it started; an inner unit
    // only says that its part is done. Throws StoreError when the commit
    // fails or an inner unit failed: everything is rolled back then.
    void commit();

    // Whether a unit of work is open on the shared transaction.
    static bool isOpen();
    // Marks the open unit failed: its commit will roll back. For a failure
    // that was reported and swallowed inside the unit (ExecStatement).
    static void markFailed();

private:
    bool m_outermost;
    bool m_done = false;
};

// Runs attempt, a short change that opens its own outermost unit of work,
// and runs it once more when it met a row another client holds: the wait ran
// out, or the other client committed a change of that row meanwhile (which
// a read-committed writer is told as a conflict). The second attempt sees
// that client's change and decides on it; a second conflict goes to the
// caller. Inside an open unit there is no second attempt: the first failure
// has already spoilt the enclosing unit.
template <class Attempt>
decltype(auto) RetryOnceAfterLockConflict(Attempt &&attempt)
{
    if (UnitOfWork::isOpen())
        return attempt();
    try {
        return attempt();
    } catch (const StoreError &e) {
        if (!IsLockConflict(e))
            throw;
    }
    return attempt();
}

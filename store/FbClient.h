#pragma once
// Thin helpers over the Firebird client's object interface: the master and
// util interfaces, a throwing status, RAII holders, and the conversion of the
// client's exceptions (which do not derive from std::exception) into
// StoreError. Nothing here knows about the shared connection.

#include "store/Failure.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <QByteArray>
#include <QString>

#include <utility>

namespace fb {

Firebird::IMaster *master();
Firebird::IUtil *util();
Firebird::IProvider *provider();

// Points FIREBIRD_LOCK at a per-user folder when the system lock folder
// cannot be written (an ordinary desktop user). Must run before the engine
// is first loaded; master() calls it.
void prepareLockFolder();

// While true, a SIGTERM or SIGINT leaves the connections to the program,
// which closes them in its own close sequence; otherwise the client library
// cuts them when the signal comes.
void setProgramHandlesSignals(bool handles);

// Turns a failed status into the error the rest of the program sees: the
// client's own formatted text and its first error code.
StoreError toStoreError(const Firebird::IStatus *status);

// Runs f, turning any FbException into StoreError.
template <class F>
decltype(auto) call(F &&f)
{
    try {
        return std::forward<F>(f)();
    } catch (const Firebird::FbException &e) {
        throw toStoreError(e.getStatus());
    }
}

// A throwing status for one sequence of calls; disposed with the object.
class Status {
public:
    Status() : m_wrapper(master()->getStatus()) {}
    ~Status() { m_wrapper.dispose(); }
    Status(const Status &) = delete;
    Status &operator=(const Status &) = delete;
    Firebird::ThrowStatusWrapper *operator&() { return &m_wrapper; }

private:
    Firebird::ThrowStatusWrapper m_wrapper;
};

// A status for clean-up code that must never throw.
class QuietStatus {
public:
    QuietStatus() : m_wrapper(master()->getStatus()) {}
    ~QuietStatus() { m_wrapper.dispose(); }
    QuietStatus(const QuietStatus &) = delete;
    QuietStatus &operator=(const QuietStatus &) = delete;
    Firebird::CheckStatusWrapper *operator&() { return &m_wrapper; }
    bool failed() const { return m_wrapper.getState() & Firebird::IStatus::STATE_ERRORS; }

private:
    Firebird::CheckStatusWrapper m_wrapper;
};

// Owns one client interface and gives it back on destruction: release() for
// reference-counted objects (statement, result set, blob, attachment),
// dispose() for the others (metadata builders, parameter-block builders).
// Releasing an unfinished result set, blob or statement discards it, which is
// what every error path wants.
template <class T>
class Ref {
public:
    Ref() = default;
    explicit Ref(T *p) : m_p(p) {}
    ~Ref() { reset(); }
    Ref(Ref &&o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    Ref &operator=(Ref &&o) noexcept
    {
        if (this != &o) {
            reset();
            m_p = std::exchange(o.m_p, nullptr);
        }
        return *this;
    }
    Ref(const Ref &) = delete;
    Ref &operator=(const Ref &) = delete;

    void reset(T *p = nullptr)
    {
        if (m_p) {
            if constexpr (requires(T *t) { t->release(); })
                m_p->release();
            else
                m_p->dispose();
        }
        m_p = p;
    }
    // Forgets the object without giving it back: for calls (commit, close,
    // free, detach) that end the object themselves on success.
    T *take() { return std::exchange(m_p, nullptr); }
    T *get() const { return m_p; }
    T *operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T *m_p = nullptr;
};

// Connection parameters as the client wants them (a database parameter
// block). No character set is declared, so CP1250 bytes travel unchanged.
// The database name is given in UTF-8, which the block says, so that a path
// with Polish letters reaches a server's file system as the same name.
struct Credentials {
    QByteArray userName;
    QByteArray password;
};
struct ConnectOptions {
    int connectTimeoutSeconds = 0; // 0: the client's own (three minutes)
    bool creating = false;         // page size and dialect of a new database
};
QByteArray buildDpb(const Credentials &credentials, const ConnectOptions &options = {});

} // namespace fb

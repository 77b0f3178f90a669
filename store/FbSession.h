#pragma once
// A connection and its one transaction. The process-wide shared one
// (instance()) carries every query of the user's commands and is used from
// the user-interface thread only; over a server its client calls run on the
// statement thread meanwhile (clientCalls). Work off that thread (the search
// index, say) makes a private one of its own and uses it from one thread.

#include "store/FbClient.h"
#include "store/FailureReasons.h"
#include "store/StatementThread.h"

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace fb {

class Session {
public:
    // The shared connection of the user's commands.
    static Session &instance();
    // A private connection to the same database with the same credentials
    // as the shared one; it connects on first use.
    static std::unique_ptr<Session> privateCopy();
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    bool isShared() const { return this == &instance(); }

    // Forgets the previous connection (committing its active transaction)
    // and remembers where and how to connect; does not connect. An empty
    // name leaves nothing to connect to.
    void configure(const QByteArray &databaseName, const Credentials &credentials);
    QByteArray databaseName() const { return m_databaseName; }

    bool isConnected() const { return bool(m_attachment); }
    // Changes with every new attachment and every configure(); never 0.
    quint64 connectionSerial() const { return m_serial; }
    // Asks the server whether the attachment still lives; a dead one is
    // forgotten, so the next connect() builds a new one. Throws StoreError
    // only when the wait for the server's answer was ended without one
    // (IsAbortedWait): the attachment is forgotten then too, and connecting
    // again at once would only wait once more.
    bool checkConnected();
    // Throws StoreError; its text tells the reason in Polish where the
    // client's codes tell one.
    void connect();

    bool isTransactionActive() const { return bool(m_transaction); }
    void startTransaction(); // throws StoreError
    // Throws StoreError; the transaction stays active on failure, unless the
    // connection is gone (then nobody can tell whether the server committed).
    void commit();
    // Never throws: when the rollback fails because the connection is gone
    // (or the wait for it is ended), the attachment and the transaction are
    // forgotten; otherwise the transaction stays for a later commit or
    // rollback.
    void rollback();

    // The attachment and the active transaction for a statement, connecting
    // and starting them when needed (errors throw).
    Firebird::IAttachment *attachment();
    Firebird::ITransaction *transaction();

    // Commits an active transaction and detaches; errors are ignored, since
    // this runs while the program ends or replaces the connection.
    void release();

    // Runs f, the client calls of one step, where they belong (clientCalls);
    // when it fails because the attachment is gone, the attachment and the
    // transaction are forgotten before the error goes on, so the next
    // statement connects again instead of failing on a dead handle. A wait
    // for the server that ended without an answer counts as such a failure.
    template <class F>
    auto guard(F &&f)
    {
        try {
            return clientCalls(std::forward<F>(f));
        } catch (const StoreError &e) {
            if (!IsConnectionLost(e))
                throw;
            forget();
            throw e.withText(QStringLiteral("Połączenie z bazą zostało przerwane; "
                                            "następne polecenie połączy się ponownie.")
                             + u'\r' + e.text());
        }
    }

    // Runs f, turning the client's exceptions into StoreError. For the
    // shared connection to a server, f runs on the statement thread while
    // this thread waits (StatementThread.h): a server that stops answering
    // costs the user no more than the wait he accepts. The embedded engine
    // and private connections run f here.
    template <class F>
    auto clientCalls(F &&f)
    {
        using Result = decltype(call(f));
        if (!m_statementThread || !m_server) {
            return call(std::forward<F>(f));
        } else if constexpr (std::is_void_v<Result>) {
            onStatementThread([&] { call(f); });
        } else {
            std::optional<Result> result;
            onStatementThread([&] { result.emplace(call(f)); });
            return std::move(*result);
        }
    }

private:
    explicit Session(bool shared);
    void forget();
    void onStatementThread(const std::function<void()> &job);


    QByteArray m_databaseName;
    Credentials m_credentials;
    Ref<Firebird::IAttachment> m_attachment;
    Ref<Firebird::ITransaction> m_transaction;
    quint64 m_serial = 1;
    bool m_server = false; // the database is reached through a server
    std::unique_ptr<StatementThread> m_statementThread; // the shared connection's only
};

} // namespace fb

#pragma once
// A connection and its one transaction. The process-wide shared one
// (instance()) carries every query of the user's commands and is used from
// the user-interface thread only; work off that thread (the search index,
// say) makes a private one of its own and uses it from one thread.

#include "store/FbClient.h"
#include "store/FailureReasons.h"

#include <memory>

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
    // forgotten, so the next connect() builds a new one.
    bool checkConnected();
    // Throws StoreError; its text tells the reason in Polish where the
    // client's codes tell one.
    void connect();

    bool isTransactionActive() const { return bool(m_transaction); }
    void startTransaction(); // throws StoreError
    void commit();           // throws StoreError; the transaction stays active on failure
    // Never throws: when the rollback fails because the connection is gone,
    // the attachment and the transaction are forgotten; otherwise the
    // transaction stays for a later commit or rollback.
    void rollback();

    // The attachment and the active transaction for a statement, connecting
    // and starting them when needed (errors throw).
    Firebird::IAttachment *attachment();
    Firebird::ITransaction *transaction();

    // Commits an active transaction and detaches; errors are ignored, since
    // this runs while the program ends or replaces the connection.
    void release();

    // Runs f; when it fails because the attachment is gone, the attachment
    // and the transaction are forgotten before the error goes on, so the next
    // statement connects again instead of failing on a dead handle.
    template <class F>
    decltype(auto) guard(F &&f)
    {
        try {
            return call(std::forward<F>(f));
        } catch (const StoreError &e) {
            if (!IsConnectionLost(e))
                throw;
            forget();
            throw e.withText(QStringLiteral("Połączenie z bazą zostało przerwane; "
                                            "następne polecenie połączy się ponownie.")
                             + u'\r' + e.text());
        }
    }

private:
    Session() = default;
    void forget();


    QByteArray m_databaseName;
    Credentials m_credentials;
    Ref<Firebird::IAttachment> m_attachment;
    Ref<Firebird::ITransaction> m_transaction;
    quint64 m_serial = 1;
};

} // namespace fb

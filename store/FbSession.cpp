#include "store/FbSession.h"

#include "store/DeadPeer.h"
#include "store/IdleCommit.h"
#include "store/ServerProbe.h"
#include "store/StoreLimits.h"

#include <QScopeGuard>

#include <mutex>

namespace fb {

namespace {

// Read committed with record versions: every statement sees what others
// have committed, and reading never waits for a writer. A row another client
// holds is waited for at most the lock timeout, then the statement fails
// with a lock conflict instead of freezing the window.
QByteArray transactionParameters(int lockTimeoutSeconds)
{
    return call([&] {
        Status status;
        Ref<Firebird::IXpbBuilder> tpb(util()->getXpbBuilder(&status, Firebird::IXpbBuilder::TPB, nullptr, 0));
        tpb->insertTag(&status, isc_tpb_write);
        tpb->insertTag(&status, isc_tpb_read_committed);
        tpb->insertTag(&status, isc_tpb_rec_version);
        tpb->insertTag(&status, isc_tpb_wait);
        if (lockTimeoutSeconds > 0)
            tpb->insertInt(&status, isc_tpb_lock_timeout, lockTimeoutSeconds);
        return QByteArray(reinterpret_cast<const char *>(tpb->getBuffer(&status)),
                          int(tpb->getBufferLength(&status)));
    });
}

// A server whose port does not accept a connection within the connect
// timeout is given up on before the client tries: the failure carries the
// codes the client gives for the same cases, so it is told the same way.
void checkServerAnswers(const ServerPort &server, int seconds)
{
    const ServerAnswer answer = ProbeServer(server, seconds);
    if (answer == ServerAnswer::Accepts)
        return;
    const bool refused = answer == ServerAnswer::Refuses;
    const QString where = QString::fromUtf8(server.host)
                          + (server.service.isEmpty() ? QString() : u'/' + QString::fromUtf8(server.service));
    StoreError error(refused ? QStringLiteral("Serwer %1 nie przyjmuje połączeń.").arg(where)
                             : QStringLiteral("Serwer %1 nie odpowiada (czekano %2 s).").arg(where).arg(seconds));
    error.setDetails({isc_network_error, refused ? int(isc_net_connect_err) : int(isc_connect_reject)}, 0, {});
    throw error;
}

} // namespace

Session &Session::instance()
{
    static Session session(true);
    return session;
}

Session::Session(bool shared)
{
    // Only the user's commands wait with a window to keep alive; a private
    // connection's thread may block as long as it takes.
    if (shared)
        m_statementThread = std::make_unique<StatementThread>();
}

std::unique_ptr<Session> Session::privateCopy()
{
    std::unique_ptr<Session> copy(new Session(false));
    copy->m_databaseName = instance().m_databaseName;
    copy->m_credentials = instance().m_credentials;
    copy->m_server = instance().m_server;
    return copy;
}

Session::~Session()
{
    // Ending the program without an explicit close still commits what a
    // read left open, as releasing the shared transaction always does.
    release();
}

void Session::configure(const QByteArray &databaseName, const Credentials &credentials)
{
    release();
    m_databaseName = databaseName;
    m_credentials = credentials;
    m_server = ServerOf(databaseName).has_value();
    ++m_serial;
}

void Session::onStatementThread(const std::function<void()> &job)
{
    // Held for the call, so that aborting it never meets an attachment the
    // job has just detached and given back.
    Firebird::IAttachment *attachment = m_attachment.get();
    if (attachment)
        attachment->addRef();
    const auto drop = qScopeGuard([attachment] {
        if (attachment)
            attachment->release();
    });
    m_statementThread->run(job, [attachment] {
        // Ends the blocked call at once, also when the server is stopped;
        // the attachment is dead afterwards.
        if (attachment) {
            QuietStatus status;
            attachment->cancelOperation(&status, fb_cancel_abort);
        }
    });
}

bool Session::checkConnected()
{
    if (!m_attachment)
        return false;
    bool alive = false;
    guard([&] {
        QuietStatus status;
        m_attachment->ping(&status);
        alive = !status.failed();
    });
    if (!alive)
        forget();
    return alive;
}

namespace {

// Connects, from any thread: touches nothing of the session's.
Firebird::IAttachment *attach(const QByteArray &name, const QByteArray &dpb, const std::optional<ServerPort> &server,
                              const StoreLimits &limits)
{
    if (server)
        checkServerAnswers(*server, limits.connectTimeoutSeconds);
    // Only a server's connection travels over TCP; a local file has no
    // socket to watch.
    const QList<quint64> socketsBefore = server ? OpenTcpSockets() : QList<quint64>();
    Firebird::IAttachment *attachment = call([&] {
        Status status;
        return provider()->attachDatabase(&status, name.constData(), unsigned(dpb.size()),
                                          reinterpret_cast<const unsigned char *>(dpb.constData()));
    });
    if (server)
        WatchForDeadPeer(socketsBefore, limits.deadPeerSeconds);
    return attachment;
}

void detachQuietly(Firebird::IAttachment *attachment)
{
    QuietStatus status;
    attachment->detach(&status);
    if (status.failed())
        attachment->release();
}

// A connection made on the statement thread that its caller may stop
// waiting for: whichever of the two comes last gives back an attachment
// nobody wants.
struct PendingAttachment {
    std::mutex mutex;
    Firebird::IAttachment *attachment = nullptr;
    bool abandoned = false;
};

} // namespace

void Session::connect()
{
    forget();
    if (m_databaseName.isEmpty())
        throw StoreError(QStringLiteral("Nie wskazano bazy danych."));
    const StoreLimits limits = CurrentStoreLimits();
    const std::optional<ServerPort> server = ServerOf(m_databaseName);
    const QByteArray dpb = buildDpb(m_credentials, {.connectTimeoutSeconds = limits.connectTimeoutSeconds});
    try {
        if (m_statementThread && server) {
            // Nothing to abort yet: a user who stops waiting leaves the
            // attempt to end on its own.
            auto pending = std::make_shared<PendingAttachment>();
            m_statementThread->runDetachable(
                [pending, name = m_databaseName, dpb, server, limits] {
                    Firebird::IAttachment *made = attach(name, dpb, server, limits);
                    std::lock_guard lock(pending->mutex);
                    if (pending->abandoned)
                        detachQuietly(made);
                    else
                        pending->attachment = made;
                },
                [pending] {
                    std::lock_guard lock(pending->mutex);
                    pending->abandoned = true;
                    if (pending->attachment)
                        detachQuietly(std::exchange(pending->attachment, nullptr));
                });
            m_attachment.reset(pending->attachment);
        } else {
            m_attachment.reset(attach(m_databaseName, dpb, server, limits));
        }
    } catch (const StoreError &e) {
        const QString reason = IsAbortedWait(e) ? QString() : ConnectionFailureReason(e);
        if (reason.isEmpty())
            throw;
        throw e.withText(reason.left(1).toUpper() + reason.mid(1) + u'.' + u'\r' + e.text());
    }
    ++m_serial;
}

void Session::startTransaction()
{
    if (m_transaction)
        return;
    const QByteArray tpb = transactionParameters(CurrentStoreLimits().lockTimeoutSeconds);
    guard([&] {
        Status status;
        m_transaction.reset(m_attachment->startTransaction(&status, unsigned(tpb.size()),
                                                           reinterpret_cast<const unsigned char *>(tpb.constData())));
    });
    // Only the shared transaction is the user's to keep short; a private
    // connection's owner commits its own.
    if (isShared())
        IdleCommit::TransactionStarted();
}

void Session::commit()
{
    if (!m_transaction)
        return;
    try {
        guard([&] {
            Status status;
            m_transaction->commit(&status);
            m_transaction.take(); // commit ended the object
        });
    } catch (const StoreError &e) {
        // The request may have reached the server before it stopped.
        if (IsAbortedWait(e))
            throw e.withText(e.text() + u'\r' + QStringLiteral("Nie wiadomo, czy serwer zdążył zapisać zmiany."));
        throw;
    }
}

void Session::rollback()
{
    if (!m_transaction)
        return;
    bool done = false;
    bool lost = false;
    try {
        clientCalls([&] {
            QuietStatus status;
            m_transaction->rollback(&status);
            if (!status.failed()) {
                m_transaction.take(); // rollback ended the object
                done = true;
            } else {
                lost = IsConnectionLost(toStoreError(&status));
            }
        });
        if (done)
            return;
        // A dead connection took the transaction with it; a living one keeps
        // it for a later commit or rollback, since a forgotten active
        // transaction would stay open on the server until the program ends.
        if (lost || !checkConnected())
            forget();
    } catch (const StoreError &) {
        // The wait for the server was ended: the attachment is dead.
        forget();
    }
}

Firebird::IAttachment *Session::attachment()
{
    if (!m_attachment)
        connect();
    return m_attachment.get();
}

Firebird::ITransaction *Session::transaction()
{
    attachment();
    startTransaction();
    return m_transaction.get();
}

void Session::release()
{
    if (!m_transaction && !m_attachment)
        return;
    try {
        clientCalls([&] {
            if (m_transaction) {
                QuietStatus status;
                m_transaction->commit(&status);
                if (status.failed()) {
                    QuietStatus again;
                    m_transaction->rollback(&again);
                    if (again.failed())
                        m_transaction.reset();
                    else
                        m_transaction.take();
                } else {
                    m_transaction.take();
                }
            }
            if (m_attachment) {
                QuietStatus status;
                m_attachment->detach(&status);
                if (status.failed())
                    m_attachment.reset();
                else
                    m_attachment.take();
            }
        });
    } catch (const StoreError &) {
        // The server did not answer in time: what it holds of this
        // connection it rolls back once it finds the connection gone.
        forget();
    }
}

void Session::forget()
{
    // Whatever the dead objects still hold is gone with the connection.
    m_transaction.reset();
    m_attachment.reset();
}

} // namespace fb

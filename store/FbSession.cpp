#include "store/FbSession.h"

#include "store/DeadPeer.h"
#include "store/IdleCommit.h"
#include "store/ServerProbe.h"
#include "store/StoreLimits.h"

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
    static Session session;
    return session;
}

std::unique_ptr<Session> Session::privateCopy()
{
    std::unique_ptr<Session> copy(new Session);
    copy->m_databaseName = instance().m_databaseName;
    copy->m_credentials = instance().m_credentials;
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
    ++m_serial;
}

bool Session::checkConnected()
{
    if (!m_attachment)
        return false;
    QuietStatus status;
    m_attachment->ping(&status);
    if (status.failed())
        forget();
    return bool(m_attachment);
}

void Session::connect()
{
    forget();
    if (m_databaseName.isEmpty())
        throw StoreError(QStringLiteral("Nie wskazano bazy danych."));
    const StoreLimits &limits = CurrentStoreLimits();
    const std::optional<ServerPort> server = ServerOf(m_databaseName);
    if (server)
        checkServerAnswers(*server, limits.connectTimeoutSeconds);
    const QByteArray dpb = buildDpb(m_credentials, {.connectTimeoutSeconds = limits.connectTimeoutSeconds});
    // Only a server's connection travels over TCP; a local file has no
    // socket to watch.
    const QList<quint64> socketsBefore = server ? OpenTcpSockets() : QList<quint64>();
    try {
        call([&] {
            Status status;
            m_attachment.reset(provider()->attachDatabase(&status, m_databaseName.constData(), unsigned(dpb.size()),
                                                          reinterpret_cast<const unsigned char *>(dpb.constData())));
        });
    } catch (const StoreError &e) {
        const QString reason = ConnectionFailureReason(e);
        if (reason.isEmpty())
            throw;
        throw e.withText(reason.left(1).toUpper() + reason.mid(1) + u'.' + u'\r' + e.text());
    }
    ++m_serial;
    if (server)
        WatchForDeadPeer(socketsBefore, limits.deadPeerSeconds);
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
    guard([&] {
        Status status;
        m_transaction->commit(&status);
        m_transaction.take(); // commit ended the object
    });
}

void Session::rollback()
{
    if (!m_transaction)
        return;
    QuietStatus status;
    m_transaction->rollback(&status);
    if (!status.failed()) {
        m_transaction.take(); // rollback ended the object
        return;
    }
    // A dead connection took the transaction with it; a living one keeps it
    // for a later commit or rollback, since a forgotten active transaction
    // would stay open on the server until the program ends.
    if (IsConnectionLost(toStoreError(&status)) || !checkConnected())
        forget();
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
}

void Session::forget()
{
    // Whatever the dead objects still hold is gone with the connection.
    m_transaction.reset();
    m_attachment.reset();
}

} // namespace fb

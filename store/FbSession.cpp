#include "store/FbSession.h"

namespace fb {

Session &Session::instance()
{
    static Session session;
    return session;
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
    const QByteArray dpb = buildDpb(m_credentials);
    call([&] {
        Status status;
        m_attachment.reset(provider()->attachDatabase(&status, m_databaseName.constData(), unsigned(dpb.size()),
                                                      reinterpret_cast<const unsigned char *>(dpb.constData())));
    });
}

void Session::startTransaction()
{
    if (m_transaction)
        return;
    guard([&] {
        Status status;
        // No parameters: the server's default kind of transaction.
        m_transaction.reset(m_attachment->startTransaction(&status, 0, nullptr));
    });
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
    guard([&] {
        Status status;
        m_transaction->rollback(&status);
        m_transaction.take();
    });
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

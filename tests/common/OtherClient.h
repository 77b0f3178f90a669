#pragma once
// A colleague at another desk: an attachment and a transaction of its own
// beside the program's connection, on the database of a private server.
//
//   OtherClient other(server.connectionString(path));
//   other.exec("update KD_WYCINKI set TYTUL='Nowy' where GID='W1DW'");
//   other.commit();
//
// With Wait::No its statements never wait for a row another transaction
// holds: they fail at once (StoreError), which shows that nobody holds it.

#include "store/FbClient.h"
#include "tests/common/TestDatabase.h"

#include <QString>

class OtherClient {
public:
    enum class Wait { Yes, No };

    explicit OtherClient(const QString &connection, Wait wait = Wait::Yes) : m_wait(wait)
    {
        const QByteArray dpb = fb::buildDpb({QByteArray(TestUser), QByteArray(TestPassword)});
        const QByteArray name = connection.toLocal8Bit();
        fb::call([&] {
            fb::Status status;
            m_attachment.reset(fb::provider()->attachDatabase(
                &status, name.constData(), unsigned(dpb.size()), reinterpret_cast<const unsigned char *>(dpb.constData())));
        });
    }
    ~OtherClient()
    {
        fb::QuietStatus status;
        if (m_transaction)
            m_transaction.take()->rollback(&status);
        if (m_attachment)
            m_attachment.take()->detach(&status);
    }
    OtherClient(const OtherClient &) = delete;
    OtherClient &operator=(const OtherClient &) = delete;

    // Runs a statement in this client's open transaction, starting one when
    // needed. Throws StoreError.
    void exec(const char *sql)
    {
        fb::call([&] {
            fb::Status status;
            if (!m_transaction)
                m_transaction.reset(startTransaction(status));
            m_attachment->execute(&status, m_transaction.get(), 0, sql, 3, nullptr, nullptr, nullptr, nullptr);
        });
    }
    void commit()
    {
        fb::call([&] {
            fb::Status status;
            m_transaction->commit(&status);
            m_transaction.take();
        });
    }
    // exec and commit; false when the statement failed (a row held by
    // another transaction, with Wait::No), and nothing was stored then.
    bool tryChange(const char *sql)
    {
        try {
            exec(sql);
            commit();
            return true;
        } catch (const StoreError &) {
            fb::QuietStatus status;
            if (m_transaction)
                m_transaction.take()->rollback(&status);
            return false;
        }
    }

private:
    Firebird::ITransaction *startTransaction(fb::Status &status)
    {
        if (m_wait == Wait::Yes)
            return m_attachment->startTransaction(&status, 0, nullptr);
        // Read committed, as the program's own, but never waiting.
        const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                                     isc_tpb_nowait};
        return m_attachment->startTransaction(&status, sizeof tpb, tpb);
    }

    Wait m_wait;
    fb::Ref<Firebird::IAttachment> m_attachment;
    fb::Ref<Firebird::ITransaction> m_transaction;
};

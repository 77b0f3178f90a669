// The shared transaction among other clients of the same database: it reads
// what they commit, gives up on a row they hold, is committed when the desk
// is idle, and survives its connection being killed.

#include "store/FbClient.h"
#include "store/StoreLimits.h"
#include "store/Tables.h"
#include "store/UnitOfWork.h"
#include "store/mojeDB.h"
#include "tests/common/TestDatabase.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QtTest>

#include <cstring>

using namespace Firebird;

namespace {

// Another client of the same database file, with a transaction of the
// server's default kind that stays open until commit().
class OtherClient {
public:
    explicit OtherClient(const QString &path)
    {
        const QByteArray dpb = fb::buildDpb({"SYSDBA", TestPassword});
        const QByteArray name = path.toUtf8();
        fb::call([&] {
            fb::Status st;
            m_att.reset(fb::provider()->attachDatabase(&st, name.constData(), unsigned(dpb.size()),
                                                       reinterpret_cast<const unsigned char *>(dpb.constData())));
        });
    }
    ~OtherClient()
    {
        if (m_tra) {
            fb::QuietStatus st;
            m_tra->rollback(&st);
            m_tra.take();
        }
        fb::QuietStatus st;
        m_att->detach(&st);
        m_att.take();
    }

    void run(const char *sql)
    {
        fb::call([&] {
            fb::Status st;
            if (!m_tra)
                m_tra.reset(m_att->startTransaction(&st, 0, nullptr));
            m_att->execute(&st, m_tra.get(), 0, sql, 3, nullptr, nullptr, nullptr, nullptr);
        });
    }

    void commit()
    {
        fb::call([&] {
            fb::Status st;
            m_tra->commit(&st);
            m_tra.take();
        });
    }

    // A count seen in a transaction of its own (monitoring tables show
    // the moment their transaction first looks at them).
    int count(const QString &where)
    {
        const QByteArray sql = ("select count(*) from " + where).toUtf8();
        int n = -1;
        fb::call([&] {
            fb::Status st;
            fb::Ref<ITransaction> tra(m_att->startTransaction(&st, 0, nullptr));
            fb::Ref<IResultSet> rs(m_att->openCursor(&st, tra.get(), 0, sql.constData(), 3, nullptr, nullptr,
                                                     nullptr, nullptr, 0));
            fb::Ref<IMessageMetadata> meta(rs->getMetadata(&st));
            QByteArray buffer(int(meta->getMessageLength(&st)), '\0');
            qint64 value = -1; // count(*) is a BIGINT
            if (rs->fetchNext(&st, buffer.data()) == IStatus::RESULT_OK)
                std::memcpy(&value, buffer.constData() + meta->getOffset(&st, 0), sizeof value);
            n = int(value);
            rs->close(&st);
            rs.take();
            tra->commit(&st);
            tra.take();
        });
        return n;
    }

private:
    fb::Ref<IAttachment> m_att;
    fb::Ref<ITransaction> m_tra;
};

int countGroups()
{
    return OpenQuery(QString::fromLatin1(Sql::AllSnippetGroups))->recordCount();
}

const QString insertGroup = QString::fromLatin1(Sql::InsertSnippetGroup);
const QString renameGroup = QString::fromLatin1(Sql::RenameSnippetGroup);

} // namespace

class TestSharedTransaction : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void readSeesOthersCommits();
    void rowHeldByAnotherClient();
    void idleDeskCommits();
    void noIdleCommitInsideANestedLoop();
    void rollbackOnAKilledConnection();

private:
    std::unique_ptr<RecordingReporter> m_reporter;
    std::unique_ptr<TestDatabase> m_db;
};

void TestSharedTransaction::init()
{
    SetStoreLimits(StoreLimits{});
    m_reporter = std::make_unique<RecordingReporter>();
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
}

void TestSharedTransaction::cleanup()
{
    m_db.reset();
    m_reporter.reset();
    SetStoreLimits(StoreLimits{});
}

// A read leaves the transaction active, and yet the next read sees what a
// colleague committed meanwhile.
void TestSharedTransaction::readSeesOthersCommits()
{
    QCOMPARE(countGroups(), 0);
    QVERIFY(IsTransactionActive());
    OtherClient other(m_db->path());
    other.run("insert into KD_GRUPYWYC (gid, grupa) values ('G1', 'od kolegi')");
    QCOMPARE(countGroups(), 0); // not committed yet
    other.commit();
    QVERIFY(IsTransactionActive());
    QCOMPARE(countGroups(), 1);
    QVERIFY(m_reporter->texts.isEmpty());
}

// A row another client holds: after the lock timeout a Polish error, not a
// frozen window; once released, the same change goes through.
void TestSharedTransaction::rowHeldByAnotherClient()
{
    StoreLimits limits;
    limits.lockTimeoutSeconds = 1;
    SetStoreLimits(limits);
    QVERIFY(ExecStatement(insertGroup, {"G1", "jeden"}));
    OtherClient other(m_db->path());
    other.run("update KD_GRUPYWYC set grupa = 'zajęta' where gid = 'G1'");

    QElapsedTimer clock;
    clock.start();
    QVERIFY(!ExecStatement(renameGroup, {"dwa", "G1"}));
    QVERIFY2(clock.elapsed() < 30000, "waited far beyond the lock timeout");
    QCOMPARE(m_reporter->texts.size(), 1);
    QVERIFY2(m_reporter->texts[0].startsWith(QStringLiteral("Błąd:\rTe dane zmienia właśnie inny użytkownik")),
             qPrintable(m_reporter->texts[0]));
    QVERIFY(!IsTransactionActive());

    // A typed change inside a unit of work gets the error itself.
    try {
        UnitOfWork work;
        ChangeRows(renameGroup, {"dwa", "G1"});
        work.commit();
        QFAIL("no lock conflict");
    } catch (const StoreError &e) {
        QVERIFY(e.text().startsWith(QStringLiteral("Te dane zmienia właśnie")));
    }
    QVERIFY(!IsTransactionActive());

    other.commit();
    QVERIFY(ExecStatement(renameGroup, {"dwa", "G1"}));
    QCOMPARE(FieldText(OpenQuery("select grupa from KD_GRUPYWYC")->field(0)), QStringLiteral("dwa"));
}

// After the idle period the server holds no transaction of ours.
void TestSharedTransaction::idleDeskCommits()
{
    StoreLimits limits;
    limits.idleCommitSeconds = 1;
    SetStoreLimits(limits);
    const qint64 ours = OpenQuery("select current_connection from rdb$database")->field(0).value().toLongLong();
    countGroups(); // a read leaves the transaction open
    QVERIFY(IsTransactionActive());
    OtherClient other(m_db->path());
    const QString ourTransactions = QStringLiteral("mon$transactions where mon$attachment_id = %1").arg(ours);
    QCOMPARE(other.count(ourTransactions), 1);

    QTRY_VERIFY_WITH_TIMEOUT(!IsTransactionActive(), 10000);
    QCOMPARE(other.count(ourTransactions), 0);
    QVERIFY(m_reporter->texts.isEmpty());
}

// A modal dialog runs its own loop in the middle of a command: the command's
// transaction is not committed under it.
void TestSharedTransaction::noIdleCommitInsideANestedLoop()
{
    StoreLimits limits;
    limits.idleCommitSeconds = 1;
    SetStoreLimits(limits);
    countGroups();
    bool activeInside = false;
    QEventLoop outer; // the application's loop
    QTimer::singleShot(0, &outer, [&] {
        QEventLoop dialog;
        QTimer::singleShot(2500, &dialog, &QEventLoop::quit);
        dialog.exec();
        activeInside = IsTransactionActive();
        outer.quit();
    });
    outer.exec();
    QVERIFY(activeInside);
    QTRY_VERIFY_WITH_TIMEOUT(!IsTransactionActive(), 10000);
}

// The connection dies under an open transaction: rolling back never throws,
// forgets the dead attachment, and the next statement connects again.
void TestSharedTransaction::rollbackOnAKilledConnection()
{
    QCOMPARE(countGroups(), 0);
    QVERIFY(IsTransactionActive());
    {
        OtherClient other(m_db->path());
        other.run("delete from mon$attachments where mon$attachment_id <> current_connection");
        other.commit();
    }
    bool thrown = false;
    try {
        RollbackIfActive();
    } catch (...) {
        thrown = true;
    }
    QVERIFY(!thrown);
    QVERIFY(!IsTransactionActive());
    QVERIFY(m_reporter->texts.isEmpty());
    QVERIFY(ExecStatement(insertGroup, {"G1", "jeden"}));
    QCOMPARE(countGroups(), 1);
}

QTEST_GUILESS_MAIN(TestSharedTransaction)
#include "tst_sharedtransaction.moc"

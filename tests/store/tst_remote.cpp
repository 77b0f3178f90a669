// The layer against a real Firebird server of the test's own, on a loopback
// port: connecting, reading and writing, failed logins, and a server restart.

#include "store/Tables.h"
#include "store/mojeDB.h"
#include "tests/common/TestDatabase.h"

#include <QtTest>

class TestRemote : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void connectReadWrite();
    void failedConnections_data();
    void failedConnections();
    void serverRestartIsReconnected();

private:
    QString connectionString() const { return m_server.connectionString(m_path); }
    PrivateServer m_server;
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<RecordingReporter> m_reporter;
};

void TestRemote::initTestCase()
{
    if (!QFile::exists("/usr/sbin/firebird"))
        QSKIP("the Firebird server is not installed");
    QVERIFY2(m_server.start(), qPrintable(m_server.error()));
    m_path = m_dir.filePath("remote.fdb");
    CreateDatabaseFile(connectionString(), TestUser, TestPassword);
}

void TestRemote::init()
{
    m_reporter = std::make_unique<RecordingReporter>();
    QVERIFY(ConnectDatabase(connectionString(), TestParameterText()));
}

void TestRemote::cleanup()
{
    CloseDatabase();
    m_reporter.reset();
}

void TestRemote::cleanupTestCase() { m_server.stop(); }

void TestRemote::connectReadWrite()
{
    QVERIFY(ExecStatement("delete from KD_GRUPYWYC"));
    const QString name = QStringLiteral("§ Zażółć gęślą jaźń");
    QVERIFY(ExecStatement(Sql::InsertSnippetGroup, {"G1", name}));
    QueryPtr q = OpenQuery("select grupa, cast(grupa as varchar(80) character set octets) as raw "
                           "from KD_GRUPYWYC where gid=:gid",
                           {"G1"});
    QCOMPARE(q->recordCount(), 1);
    QCOMPARE(q->fieldByName("grupa").asString(), name);
    QCOMPARE(q->fieldByName("raw").bytes(), QByteArray("\xA7 Za\xBF\xF3\xB3\xE6 g\xEA\x9Cl\xB9 ja\x9F\xF1"));
    QVERIFY(CommitIfActive());
    QVERIFY(m_reporter->texts.isEmpty());
}

void TestRemote::failedConnections_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("params");
    QTest::newRow("wrong password") << QString() << "user_name=SYSDBA\rpassword=wrong";
    QTest::newRow("missing file") << "missing" << TestParameterText();
    QTest::newRow("unresolvable host") << "no-such-host.invalid:/tmp/x.fdb" << TestParameterText();
}

void TestRemote::failedConnections()
{
    QFETCH(QString, target);
    QFETCH(QString, params);
    if (target.isEmpty())
        target = connectionString();
    else if (target == "missing")
        target = m_server.connectionString(m_dir.filePath("missing.fdb"));
    QVERIFY(!ConnectDatabase(target, params));
    QVERIFY(m_reporter->texts.isEmpty());
    QVERIFY(!QFile::exists(m_dir.filePath("missing.fdb")));
}

void TestRemote::serverRestartIsReconnected()
{
    QVERIFY(ExecStatement("delete from KD_GRUPYWYC"));
    QVERIFY(ExecStatement(Sql::InsertSnippetGroup, {"G1", "one"}));

    // Restarted between commands: the next statement connects again.
    m_server.stop();
    QVERIFY2(m_server.start(), qPrintable(m_server.error()));
    QCOMPARE(OpenQuery(Sql::AllSnippetGroups)->recordCount(), 1);
    QVERIFY(m_reporter->texts.isEmpty());

    // Restarted while a read held the transaction open: that statement fails
    // and is reported once, the next one works.
    QVERIFY(IsTransactionActive());
    m_server.stop();
    QVERIFY2(m_server.start(), qPrintable(m_server.error()));
    QueryPtr q = NewQuery();
    QVERIFY(!RunQuery(*q, Sql::AllSnippetGroups));
    QCOMPARE(m_reporter->texts.size(), 1);
    QVERIFY(m_reporter->texts[0].startsWith(QStringLiteral("Błąd:\r")));
    QVERIFY(!IsTransactionActive());
    QVERIFY(ExecStatement(Sql::InsertSnippetGroup, {"G2", "two"}));
    QCOMPARE(OpenQuery(Sql::AllSnippetGroups)->recordCount(), 2);
}

QTEST_GUILESS_MAIN(TestRemote)
#include "tst_remote.moc"

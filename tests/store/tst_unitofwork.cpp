// The unit of work: what a command changes is committed together or not at
// all, nested units join the outermost one, and reads inside a unit leave
// the commit to it.

#include "store/GroupRows.h"
#include "store/HostRows.h"
#include "store/Tables.h"
#include "store/UnitOfWork.h"
#include "store/mojeDB.h"
#include "tests/common/TestDatabase.h"

#include <QtTest>

class TestUnitOfWork : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void commitStoresEveryChange();
    void leavingWithoutCommitStoresNothing();
    void innerUnitJoinsTheOuterOne();
    void readsInsideAUnitLeaveTheCommitToIt();
    void rightsChangeIsBothStatementsOrNeither();

private:
    int count(const char *table);
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<RecordingReporter> m_reporter;
};

namespace {
const QString insertGroup = QStringLiteral("insert into KD_GRUPYWYC (gid, grupa) values (:gid, :grupa)");
} // namespace

void TestUnitOfWork::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    m_reporter = std::make_unique<RecordingReporter>();
}

void TestUnitOfWork::cleanup()
{
    m_reporter.reset();
    m_db.reset();
}

int TestUnitOfWork::count(const char *table)
{
    const int n = int(OpenQuery(QStringLiteral("select count(*) from ") + QLatin1String(table))->field(0).value().toInt());
    CommitIfActive();
    return n;
}

void TestUnitOfWork::commitStoresEveryChange()
{
    {
        UnitOfWork work;
        QCOMPARE(ChangeRows(insertGroup, {"G1", "jeden"}), 1);
        QCOMPARE(ChangeRows(insertGroup, {"G2", "dwa"}), 1);
        QVERIFY(IsTransactionActive());
        work.commit();
        QVERIFY(!IsTransactionActive());
    }
    QCOMPARE(count("KD_GRUPYWYC"), 2);
    // A change of no row says so.
    QCOMPARE(ChangeRows(QStringLiteral("update KD_GRUPYWYC set grupa='x' where gid=:gid"), {"G9"}), 0);
}

void TestUnitOfWork::leavingWithoutCommitStoresNothing()
{
    try {
        UnitOfWork work;
        ChangeRows(insertGroup, {"G1", "jeden"});
        ChangeRows(insertGroup, {"G1", "znowu"}); // the key is taken
        work.commit();
        QFAIL("the second insert must fail");
    } catch (const StoreError &) {
    }
    QVERIFY(!IsTransactionActive());
    QCOMPARE(count("KD_GRUPYWYC"), 0);
    QVERIFY(m_reporter->texts.isEmpty()); // the caller shows it
}

void TestUnitOfWork::innerUnitJoinsTheOuterOne()
{
    {
        UnitOfWork outer;
        {
            UnitOfWork inner;
            ChangeRows(insertGroup, {"G1", "jeden"});
            inner.commit();
            QVERIFY(IsTransactionActive()); // the outer unit commits
        }
        outer.commit();
    }
    QCOMPARE(count("KD_GRUPYWYC"), 1);

    // An inner unit left without a commit spoils the outer one.
    {
        UnitOfWork outer;
        ChangeRows(insertGroup, {"G2", "dwa"});
        try {
            UnitOfWork inner;
            ChangeRows(insertGroup, {"G1", "znowu"});
            inner.commit();
        } catch (const StoreError &) {
        }
        QVERIFY_THROWS_EXCEPTION(SilentAbort, outer.commit());
    }
    QVERIFY(!IsTransactionActive());
    QCOMPARE(count("KD_GRUPYWYC"), 1);
}

void TestUnitOfWork::readsInsideAUnitLeaveTheCommitToIt()
{
    {
        UnitOfWork work;
        ChangeRows(insertGroup, {"G1", "jeden"});
        QVERIFY(GroupNameTaken(GroupKind::Snippets, QStringLiteral("jeden"))); // commits when alone
        QVERIFY(!CommitIfActive());
        QVERIFY(IsTransactionActive());
    } // no commit
    QCOMPARE(count("KD_GRUPYWYC"), 0);
}

// The old row goes and the new one comes in one unit: an insert that fails
// after the delete leaves the stored level as it was.
void TestUnitOfWork::rightsChangeIsBothStatementsOrNeither()
{
    QVERIFY(ExecStatement(QLatin1String(Sql::InsertSchemaRights), {QStringLiteral("2")}));
    WriteSchemaRightsLevel(3);
    QCOMPARE(ReadSchemaRightsText(), std::optional<QString>(QStringLiteral("3")));
    CommitIfActive();

    QVERIFY(ExecStatement(QStringLiteral("create exception no_rights 'zapis poziomu zablokowany'")));
    QVERIFY(ExecStatement(QStringLiteral("create trigger ini_refuse for ini before insert as "
                                         "begin exception no_rights; end")));
    QVERIFY_THROWS_EXCEPTION(StoreError, WriteSchemaRightsLevel(4));
    QVERIFY(!IsTransactionActive());
    QCOMPARE(ReadSchemaRightsText(), std::optional<QString>(QStringLiteral("3")));
    QCOMPARE(count("ini"), 1);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestUnitOfWork test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_unitofwork.moc"

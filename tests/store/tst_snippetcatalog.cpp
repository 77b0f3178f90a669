// The catalogue of snippets: one statement tells which snippets are new,
// changed or gone, also when another client changed the table behind the
// program's back, and a private connection reads it apart from the shared
// transaction.

#include "store/DatabaseIdentity.h"
#include "store/FbSession.h"
#include "store/LibraryChanges.h"
#include "store/UnitOfWork.h"
#include "store/SnippetCatalog.h"
#include "store/SnippetRows.h"
#include "store/mojeDB.h"
#include "tests/common/TestDatabase.h"

#include <QtTest>

// Each case gets a fresh TestDatabase in init() and drops it in cleanup(), so no snippet, group or
// identity carries over from one case to the next.
class TestSnippetCatalog : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void rowsAndDifferences();
    void privateConnectionReadsApart();
    void changesAreToldAfterTheCommit();
    void identityNamesTheDatabase();

private:
    std::unique_ptr<TestDatabase> m_db;
};

void TestSnippetCatalog::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
}

void TestSnippetCatalog::cleanup() { m_db.reset(); }

// Two catalogues are read, one before and one after plain SQL changes, and since() must report
// each key in exactly one list: c as added, a as changed, b as removed.
void TestSnippetCatalog::rowsAndDifferences()
{
    const KeyedEntry a = InsertSnippet(QStringLiteral("Czynsz"), QStringLiteral("S1DS"), "{\\rtf1 Czynsz}");
    const KeyedEntry b = InsertSnippet(QStringLiteral("Kaucja"), QStringLiteral("S1DS"), QByteArray());
    const SnippetCatalog first = ReadSnippetCatalog();
    QVERIFY(!IsTransactionActive());
    QCOMPARE(first.size(), 2);
    const CatalogRow *row = first.find(a.key);
    QVERIFY(row);
    QCOMPARE(row->title, QStringLiteral("Czynsz"));
    QCOMPARE(row->schemaKey, QStringLiteral("S1DS"));
    QCOMPARE(row->groupKey, QString()); // a single blank is no group
    QVERIFY(row->recordVersion > 0);
    QVERIFY(row->storedBytes > 0);
    // b was inserted with an empty QByteArray, and its stored size reads as -1 rather than 0.
    QCOMPARE(first.find(b.key)->storedBytes, -1); // NULL
    // A catalogue compared with itself gives an empty difference, so unchanged rows are never
    // reported as changed.
    QVERIFY(first.since(first).isEmpty());

    // Changed with plain SQL, as an older client would.
    QVERIFY(ExecStatement(QStringLiteral("update KD_WYCINKI set tytul='Czynsz najmu' where gid=:gid"), {a.key}));
    QVERIFY(ExecStatement(QStringLiteral("delete from KD_WYCINKI where gid=:gid"), {b.key}));
    const KeyedEntry c = InsertSnippet(QStringLiteral("Media"), QStringLiteral("S1DS"), "{\\rtf1 Media}");
    const SnippetCatalog second = ReadSnippetCatalog();
    const SnippetCatalog::Difference d = second.since(first);
    QCOMPARE(d.added, QStringList{c.key});
    QCOMPARE(d.changed, QStringList{a.key});
    QCOMPARE(d.removed, QStringList{b.key});
    QCOMPARE(second.find(a.key)->title, QStringLiteral("Czynsz najmu"));
}

// A session from privateCopy() is not the shared one, and reading the catalogue through it must
// leave a transaction open in neither of them.
void TestSnippetCatalog::privateConnectionReadsApart()
{
    InsertSnippet(QStringLiteral("Czynsz"), QStringLiteral("S1DS"), "{\\rtf1 Czynsz}");
    // This read is here only so that the shared session has been used before the private copy is
    // made.
    ReadSnippetText(QStringLiteral("nothing")); // leaves nothing open
    std::unique_ptr<fb::Session> own = fb::Session::privateCopy();
    QVERIFY(!own->isShared());
    const SnippetCatalog catalog = ReadSnippetCatalog(own.get());
    QCOMPARE(catalog.size(), 1);
    QVERIFY(!own->isTransactionActive());
    QVERIFY(!IsTransactionActive());
}

void TestSnippetCatalog::changesAreToldAfterTheCommit()
{
    // The spy counts snippetsChanged. A lone insert emits once. A unit with two changes emits
    // once, and only after commit(). A unit left without commit emits nothing, and neither does a
    // change to KD_SCHEMATY.
    QSignalSpy told(&LibraryChanges::instance(), &LibraryChanges::snippetsChanged);
    const KeyedEntry a = InsertSnippet(QStringLiteral("Czynsz"), QStringLiteral("S1DS"), "{\\rtf1 Czynsz}");
    QCOMPARE(told.size(), 1);
    {
        UnitOfWork work;
        RenameSnippet(a.key, QStringLiteral("Czynsz najmu"));
        DeleteSnippet(a.key);
        QCOMPARE(told.size(), 1); // not before the commit
        work.commit();
    }
    QCOMPARE(told.size(), 2); // once for the unit
    {
        UnitOfWork work;
        InsertSnippet(QStringLiteral("Media"), QStringLiteral("S1DS"), QByteArray());
    } // rolled back
    QCOMPARE(told.size(), 2);
    ExecStatement(QStringLiteral("update KD_SCHEMATY set tytul='x'"));
    QCOMPARE(told.size(), 2); // only snippet changes are told
}

void TestSnippetCatalog::identityNamesTheDatabase()
{
    // The identity is a 40-character string, and reading it leaves no transaction open.
    const QString first = DatabaseIdentity();
    QCOMPARE(first.size(), 40);
    QVERIFY(!IsTransactionActive());
    std::unique_ptr<fb::Session> own = fb::Session::privateCopy();
    // The private session reads the same identity, so it names the database file and not the
    // connection.
    QCOMPARE(DatabaseIdentity(own.get()), first);
    TestDatabase other; // a new file: another database
    QVERIFY(other.isValid());
    // Once another TestDatabase exists, the identity read through the default session differs from
    // the first one.
    QVERIFY(DatabaseIdentity() != first);
}

QTEST_GUILESS_MAIN(TestSnippetCatalog)
#include "tst_snippetcatalog.moc"

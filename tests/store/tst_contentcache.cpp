// The content cache: snippet texts kept on the desk by key and record
// version, read again when another connection changed the row or the entry
// is damaged, bounded with the least recently used going first, and off
// for a local file or when "contentCacheMB" is 0.

#include "store/Blob.h"
#include "store/Compression.h"
#include "store/ContentCache.h"
#include "store/DatabaseIdentity.h"
#include "store/FbSession.h"
#include "store/SnippetContents.h"
#include "store/StoreLimits.h"
#include "store/Tables.h"
#include "store/mojeDB.h"
#include "tests/common/TestDatabase.h"

#include <QDir>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <sqlite3.h>

namespace {

QString key(int n) { return QStringLiteral("K%1DW").arg(n, 3, 10, QLatin1Char('0')); }

QByteArray textOf(int n, int edition = 0)
{
    return "{\\rtf1\\ansi\\ansicpg1250 Ust\\'eap " + QByteArray::number(n) + " wydanie "
           + QByteArray::number(edition) + ".\\par}\r\n";
}

void insertSnippet(int n)
{
    QVERIFY(ExecStatement(QStringLiteral("insert into KD_WYCINKI (gid, tytul, gids, gidg, wycinek) "
                                         "values (:gid, :tytul, 'S1DS', ' ', :wycinek)"),
                          {key(n), QStringLiteral("Tytuł %1").arg(n), textOf(n)}, QStringLiteral("SSb")));
}

// The text a composition would show for the key.
QByteArray inflated(const SnippetContents &contents, const QString &k)
{
    const SnippetRecord *row = contents.row(k);
    if (!row)
        return "<none>";
    QByteArray bytes = row->stored;
    InflateStream(bytes);
    return bytes;
}

// Changes a cache entry behind the cache's back, as a failing disk would.
void overwriteEntry(const QString &file, const QString &k, const QByteArray &bytes)
{
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    sqlite3_stmt *stmt = nullptr;
    QCOMPARE(sqlite3_prepare_v2(db, "update entry set bytes = ? where key = ?", -1, &stmt, nullptr), SQLITE_OK);
    sqlite3_bind_blob(stmt, 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    const QByteArray k8 = k.toUtf8();
    sqlite3_bind_text(stmt, 2, k8.constData(), int(k8.size()), SQLITE_TRANSIENT);
    QCOMPARE(sqlite3_step(stmt), SQLITE_DONE);
    QCOMPARE(sqlite3_changes(db), 1);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

} // namespace

class TestContentCache : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void secondReadComesFromTheCache();
    void anotherConnectionsChangeIsReadAgain();
    void damagedEntryIsReadAgain_data();
    void damagedEntryIsReadAgain();
    void damagedFileStartsAfresh();
    void boundDropsTheLeastRecentlyUsed();
    void databaseBackInTimeEmptiesIt();
    void servesOnlyAServerWithABound_data();
    void servesOnlyAServerWithABound();
    void sharedCacheOverAServer();

private:
    std::unique_ptr<RecordingReporter> m_reporter;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<QTemporaryDir> m_folder;
    QStringList m_keys;
};

void TestContentCache::init()
{
    m_reporter = std::make_unique<RecordingReporter>();
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    m_folder = std::make_unique<QTemporaryDir>();
    m_keys.clear();
    for (int n = 1; n <= 5; ++n) {
        insertSnippet(n);
        m_keys << key(n);
    }
}

void TestContentCache::cleanup()
{
    CloseSharedContentCache();
    SetStoreLimits(StoreLimits{});
    m_db.reset();
    m_folder.reset();
    QVERIFY2(m_reporter->texts.isEmpty(), qPrintable(m_reporter->texts.join(u'\n')));
    m_reporter.reset();
}

// The first reader finds nothing and reads every text with its row; the
// next one reads the rows' versions only and takes the texts from the
// cache. A key with no snippet has no row either way.
void TestContentCache::secondReadComesFromTheCache()
{
    ContentCache cache(m_folder->path(), 1 << 20);
    QVERIFY(cache.isOpen());
    const QStringList asked = m_keys + QStringList{key(99), key(3)};

    SnippetContents first(&cache);
    QVERIFY(first.fetch(asked));
    QCOMPARE(first.counts().read, 5);
    QCOMPARE(first.counts().fromCache, 0);
    QCOMPARE(cache.entryCount(), 5);

    SnippetContents second(&cache);
    QVERIFY(second.fetch(asked));
    QCOMPARE(second.counts().read, 0);
    QCOMPARE(second.counts().stamped, 5);
    QCOMPARE(second.counts().fromCache, 5);
    for (int n = 1; n <= 5; ++n) {
        QCOMPARE(inflated(second, key(n)), textOf(n));
        QCOMPARE(second.row(key(n))->title, QStringLiteral("Tytuł %1").arg(n));
    }
    QVERIFY(!second.row(key(99)));
}

// Another client's change gives the row a new record version: that text is
// read again, the rest still comes from the cache; a deleted row is gone.
void TestContentCache::anotherConnectionsChangeIsReadAgain()
{
    ContentCache cache(m_folder->path(), 1 << 20);
    QVERIFY(SnippetContents(&cache).fetch(m_keys));

    std::unique_ptr<fb::Session> other = fb::Session::privateCopy();
    {
        Query update(*other);
        update.setSql(QString::fromLatin1(Sql::UpdateSnippetContent));
        BindCompressedText(textOf(2, 1), update.param(0));
        update.param(1).setValue(key(2));
        update.execute();
        Query remove(*other);
        remove.setSql(QString::fromLatin1(Sql::DeleteSnippet));
        remove.param(0).setValue(key(4));
        remove.execute();
        other->commit();
    }

    SnippetContents after(&cache);
    QVERIFY(after.fetch(m_keys));
    QCOMPARE(after.counts().read, 1);
    QCOMPARE(after.counts().fromCache, 3);
    QCOMPARE(inflated(after, key(2)), textOf(2, 1));
    QCOMPARE(inflated(after, key(1)), textOf(1));
    QVERIFY(!after.row(key(4)));

    // The new text is what the cache holds now.
    SnippetContents again(&cache);
    QVERIFY(again.fetch(m_keys));
    QCOMPARE(again.counts().fromCache, 4);
    QCOMPARE(inflated(again, key(2)), textOf(2, 1));
}

void TestContentCache::damagedEntryIsReadAgain_data()
{
    QTest::addColumn<QByteArray>("damage");
    QTest::newRow("one byte changed") << QByteArray("x");
    QTest::newRow("cut short") << QByteArray("");
    QTest::newRow("another text") << QByteArray("\x78\x01garbage", 9);
}

// An entry whose bytes no longer match its checksum is never used: the
// text is read from the database again and the entry made anew.
void TestContentCache::damagedEntryIsReadAgain()
{
    QFETCH(QByteArray, damage);
    {
        ContentCache cache(m_folder->path(), 1 << 20);
        QVERIFY(SnippetContents(&cache).fetch(m_keys));
    }
    const QString file = QDir(m_folder->path()).filePath(QStringLiteral("content.sqlite"));
    QByteArray stored;
    {
        ContentCache cache(m_folder->path(), 1 << 20);
        SnippetContents reader(&cache);
        QVERIFY(reader.fetch({key(3)}));
        stored = reader.row(key(3))->stored;
    }
    QByteArray damaged = stored;
    if (damage.size() == 1)
        damaged[damaged.size() / 2] = char(damaged.at(damaged.size() / 2) ^ 0x20);
    else if (damage.isEmpty())
        damaged.chop(damaged.size() / 2);
    else
        damaged = damage;
    overwriteEntry(file, key(3), damaged);

    ContentCache cache(m_folder->path(), 1 << 20);
    SnippetContents after(&cache);
    QVERIFY(after.fetch(m_keys));
    QCOMPARE(after.counts().read, 1);
    QCOMPARE(after.counts().fromCache, 4);
    QCOMPARE(after.row(key(3))->stored, stored);
    QCOMPARE(inflated(after, key(3)), textOf(3));

    SnippetContents again(&cache);
    QVERIFY(again.fetch(m_keys));
    QCOMPARE(again.counts().fromCache, 5);
}

// A cache file that is no cache any more (overwritten, cut) is thrown away
// and made anew; the composition never notices.
void TestContentCache::damagedFileStartsAfresh()
{
    {
        ContentCache cache(m_folder->path(), 1 << 20);
        QVERIFY(SnippetContents(&cache).fetch(m_keys));
    }
    const QString file = QDir(m_folder->path()).filePath(QStringLiteral("content.sqlite"));
    for (const char *suffix : {"-wal", "-shm"})
        QFile::remove(file + QLatin1String(suffix));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(8192, '\xA5'));
    f.close();

    ContentCache cache(m_folder->path(), 1 << 20);
    QVERIFY(cache.isOpen());
    SnippetContents reader(&cache);
    QVERIFY(reader.fetch(m_keys));
    QCOMPARE(reader.counts().read, 5);
    QCOMPARE(inflated(reader, key(5)), textOf(5));
    QCOMPARE(cache.entryCount(), 5);
}

// Past the bound the entries used least recently go; one read a moment ago
// stays although it was kept first.
void TestContentCache::boundDropsTheLeastRecentlyUsed()
{
    const QByteArray text(1000, 'a');
    const qint64 oneEntry = 1000 + 5 + 64;
    ContentCache cache(m_folder->path(), 3 * oneEntry + oneEntry / 2);
    const auto keep = [&](int n) {
        cache.put({{key(n), n, text}});
        QThread::msleep(3); // the next use is later
    };
    keep(1);
    keep(2);
    keep(3);
    QCOMPARE(cache.take({{key(1), 1}}).size(), 1);
    QThread::msleep(3);
    keep(4);
    QVERIFY(cache.heldBytes() <= cache.boundBytes());
    QCOMPARE(cache.entryCount(), 3);
    const auto held = cache.take({{key(1), 1}, {key(2), 2}, {key(3), 3}, {key(4), 4}});
    QCOMPARE(held.size(), 3);
    QVERIFY(!held.contains(key(2)));
    // A wrong version is no hit, and a newer version replaces the older.
    QVERIFY(cache.take({{key(3), 4}}).isEmpty());
    cache.put({{key(3), 7, text}});
    QCOMPARE(cache.take({{key(3), 7}}).size(), 1);
    QVERIFY(cache.take({{key(3), 3}}).isEmpty());
    QCOMPARE(cache.entryCount(), 3);
}

// A database restored from a copy counts its transactions from an earlier
// number again: entries newer than that may name versions it will give to
// other texts, so all of them go.
void TestContentCache::databaseBackInTimeEmptiesIt()
{
    ContentCache cache(m_folder->path(), 1 << 20);
    cache.put({{key(1), 120, "a"}, {key(2), 80, "b"}});
    cache.checkAgainst(500);
    QCOMPARE(cache.entryCount(), 2);
    cache.checkAgainst(100);
    QCOMPARE(cache.entryCount(), 0);
}

void TestContentCache::servesOnlyAServerWithABound_data()
{
    QTest::addColumn<QByteArray>("database");
    QTest::addColumn<qint64>("bound");
    QTest::addColumn<bool>("serves");
    QTest::newRow("server") << QByteArray("serwer:/bazy/tessaro.fdb") << qint64(256) << true;
    QTest::newRow("server and port") << QByteArray("10.0.0.5/3051:/bazy/t.fdb") << qint64(1) << true;
    QTest::newRow("contentCacheMB 0") << QByteArray("serwer:/bazy/tessaro.fdb") << qint64(0) << false;
    QTest::newRow("local file") << QByteArray("/home/jan/tessaro.fdb") << qint64(256) << false;
}

void TestContentCache::servesOnlyAServerWithABound()
{
    QFETCH(QByteArray, database);
    QFETCH(qint64, bound);
    QTEST(ContentCacheServes(database, bound << 20), "serves");
}

// Over a server the program keeps the texts in the user's cache folder,
// under the database's identity; with "contentCacheMB" 0 it keeps none.
void TestContentCache::sharedCacheOverAServer()
{
    if (!QFile::exists("/usr/sbin/firebird"))
        QSKIP("the Firebird server is not installed");
    QVERIFY(!SharedContentCache()); // the fixture's database is a local file
    PrivateServer server;
    QVERIFY2(server.start(), qPrintable(server.error()));
    const QString database = server.connectionString(m_folder->filePath(QStringLiteral("remote.fdb")));
    CreateTestDatabase(database);
    QVERIFY(ConnectDatabase(database, TestParameterText()));
    for (int n = 1; n <= 3; ++n)
        insertSnippet(n);

    StoreLimits off;
    off.contentCacheBytes = 0;
    SetStoreLimits(off);
    CloseSharedContentCache();
    QVERIFY(!SharedContentCache());

    SetStoreLimits(StoreLimits{});
    CloseSharedContentCache();
    ContentCache *cache = SharedContentCache();
    QVERIFY(cache);
    const QString folder = ContentCache::folderFor(DatabaseIdentity());
    QVERIFY(folder.startsWith(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
                              + QStringLiteral("/Norvex/Folianto/cache/")));
    QCOMPARE(QFileInfo(cache->fileName()).path(), folder);
    QVERIFY(SnippetContents(cache).fetch({key(1), key(2), key(3)}));
    QCOMPARE(cache->entryCount(), 3);
    CloseSharedContentCache();
    CloseDatabase();
    server.stop();
    QDir(folder).removeRecursively();
}

QTEST_GUILESS_MAIN(TestContentCache)
#include "tst_contentcache.moc"

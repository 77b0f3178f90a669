// The content cache: snippet texts kept on the desk by key and record
// version, read again when another connection changed the row or the entry
// was changed behind its back, bounded with the least recently used going
// first, and off for a local file or when "contentCacheMB" is 0. Its folder
// and files are the user's own: whatever else stands in their place, or a
// cache another program holds locked, is left alone and the composition
// reads the database.

#include "store/Blob.h"
#include "store/Compression.h"
#include "store/ContentCache.h"
#include "store/DatabaseIdentity.h"
#include "store/FbSession.h"
#include "store/SnippetContents.h"
#include "store/StoreLimits.h"
#include "store/Tables.h"
#include "store/mojeDB.h"
#include "core/FileNotes.h"
#include "core/PrivateFiles.h"
#include "tests/common/TestDatabase.h"
#include "tests/common/PrivateMount.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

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

// Runs one statement on the cache's file behind the cache's back, as a
// failing disk or another program would; the values bind in order.
void alter(const QString &file, const char *sql, const QList<QVariant> &values = {}, int changes = 1)
{
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    sqlite3_stmt *stmt = nullptr;
    QCOMPARE(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), SQLITE_OK);
    for (int i = 0; i < values.size(); ++i) {
        if (values[i].typeId() == QMetaType::QByteArray) {
            const QByteArray bytes = values[i].toByteArray();
            sqlite3_bind_blob(stmt, i + 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        } else {
            const QByteArray text = values[i].toString().toUtf8();
            sqlite3_bind_text(stmt, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
    }
    QCOMPARE(sqlite3_step(stmt), SQLITE_DONE);
    if (changes >= 0)
        QCOMPARE(sqlite3_changes(db), changes);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

// The digest the cache would give an entry, under another secret.
QByteArray digestUnder(const QByteArray &secret, const QString &k, qint64 version, const QByteArray &bytes)
{
    const QByteArray k8 = k.toUtf8();
    QByteArray message(12, Qt::Uninitialized);
    qToBigEndian(quint32(k8.size()), message.data());
    qToBigEndian(quint64(version), message.data() + 4);
    message += k8 + bytes;
    unsigned char out[32];
    unsigned int length = 0;
    HMAC(EVP_sha256(), secret.constData(), int(secret.size()), reinterpret_cast<const unsigned char *>(message.constData()),
         size_t(message.size()), out, &length);
    return QByteArray(reinterpret_cast<const char *>(out), int(length));
}

// One entry's stored bytes and record version as the cache holds them.
QPair<QByteArray, qint64> heldEntry(const QString &file, const QString &k)
{
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(file).constData(), &db);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, "select bytes, version from entry where key = ?", -1, &stmt, nullptr);
    const QByteArray k8 = k.toUtf8();
    sqlite3_bind_text(stmt, 1, k8.constData(), int(k8.size()), SQLITE_TRANSIENT);
    QPair<QByteArray, qint64> found;
    if (sqlite3_step(stmt) == SQLITE_ROW)
        found = {QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, 0)), sqlite3_column_bytes(stmt, 0)),
                 sqlite3_column_int64(stmt, 1)};
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return found;
}

mode_t modeOf(const QString &path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

ino_t inodeOf(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Another holder of the cache's file: it takes SQLite's lock and writes, and
// keeps both until released. Exclusive: no other connection may even read
// (possible only while no other has the file open); otherwise it holds the
// write lock of the file's log, as a program writing to it does.
sqlite3 *holdLock(const QString &file, bool exclusive = true)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(file).constData(), &db) != SQLITE_OK)
        return db;
    QList<const char *> statements{"begin exclusive", "insert or replace into meta (name, value) values ('other', 7)"};
    if (exclusive)
        statements.prepend("pragma locking_mode = exclusive");
    for (const char *sql : std::as_const(statements))
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            qWarning("holding the lock: %s: %s", sql, sqlite3_errmsg(db));
    return db;
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The same, in a program of its own (this test run with --hold-lock): it
// says "held" and keeps the lock until its input ends.
int holdLockUntilInputEnds(const char *file)
{
    sqlite3 *db = holdLock(QFile::decodeName(file));
    std::fputs("held\n", stdout);
    std::fflush(stdout);
    char buffer[64];
    while (::read(0, buffer, sizeof buffer) > 0) {
    }
    sqlite3_close(db);
    return 0;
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
    void olderFormatIsEmptied();
    void filesArePrivateAndTheSecretKept();
    void hostilePlace_data();
    void hostilePlace();
    void lockedCacheIsLeftAlone_data();
    void lockedCacheIsLeftAlone();
    void boundDropsTheLeastRecentlyUsed();
    void databaseBackInTimeEmptiesIt();
    void servesOnlyAServerWithABound_data();
    void servesOnlyAServerWithABound();
    void sharedCacheOverAServer();

private:
    QString cacheFile() const { return QDir(m_folder->path()).filePath(QStringLiteral("content.sqlite")); }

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
    QTest::addColumn<QString>("damage");
    QTest::newRow("one byte changed") << "byte";
    QTest::newRow("cut short") << "cut";
    QTest::newRow("another text") << "other";
    // What a checksum alone lets through: another valid text of the very
    // same length, its digest made anew, only without the user's secret.
    QTest::newRow("another text of the same length, digest made anew") << "same length";
    QTest::newRow("another key's entry, digest and all") << "moved";
}

// An entry whose bytes no longer match its digest is never used: the text
// is read from the database again and the entry made anew.
void TestContentCache::damagedEntryIsReadAgain()
{
    QFETCH(QString, damage);
    {
        ContentCache cache(m_folder->path(), 1 << 20);
        QVERIFY(SnippetContents(&cache).fetch(m_keys));
    }
    const QString file = cacheFile();
    const auto [stored, version] = heldEntry(file, key(3));
    QVERIFY(!stored.isEmpty());
    QByteArray damaged = stored;
    if (damage == "byte") {
        damaged[damaged.size() / 2] = char(damaged.at(damaged.size() / 2) ^ 0x20);
        alter(file, "update entry set bytes = ? where key = ?", {damaged, key(3)});
    } else if (damage == "cut") {
        damaged.chop(damaged.size() / 2);
        alter(file, "update entry set bytes = ? where key = ?", {damaged, key(3)});
    } else if (damage == "other") {
        alter(file, "update entry set bytes = ? where key = ?", {QByteArray("\x78\x01garbage", 9), key(3)});
    } else if (damage == "same length") {
        QByteArray other = textOf(8);
        DeflateStream(other);
        QCOMPARE(other.size(), stored.size()); // the fixture: same key, version and length
        QVERIFY(other != stored);
        alter(file, "update entry set bytes = ?, digest = ? where key = ?",
              {other, digestUnder(QByteArray(32, 'k'), key(3), version, other), key(3)});
    } else {
        alter(file, "delete from entry where key = ?", {key(3)});
        alter(file,
              "insert into entry (key, version, digest, bytes, cost, used) "
              "select ?, version, digest, bytes, cost, used from entry where key = ?",
              {key(3), key(2)});
        alter(file, "update entry set version = ? where key = ?", {QString::number(version), key(3)});
    }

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
    QCOMPARE(inflated(again, key(3)), textOf(3));
}

// A cache file that is no cache any more (overwritten, cut) is thrown away
// and made anew; the composition never notices.
void TestContentCache::damagedFileStartsAfresh()
{
    {
        ContentCache cache(m_folder->path(), 1 << 20);
        QVERIFY(SnippetContents(&cache).fetch(m_keys));
    }
    const QString file = cacheFile();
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

// A cache of the earlier format (entries with a CRC-32, which anyone can
// make anew) is emptied on opening, in place: nothing of it is served.
void TestContentCache::olderFormatIsEmptied()
{
    const QString file = cacheFile();
    alter(file, "create table entry (key text primary key, version integer not null, checksum integer not null, "
                "bytes blob not null, cost integer not null, used integer not null)", {}, -1);
    alter(file, "create table meta (name text primary key, value integer)", {}, -1);
    // An old entry naming the very version the database has now.
    {
        ContentCache probe(QDir(m_folder->path()).filePath(QStringLiteral("probe")), 1 << 20);
        QVERIFY(SnippetContents(&probe).fetch({key(1)}));
    }
    const auto [stored, version] = heldEntry(QDir(m_folder->path()).filePath(QStringLiteral("probe/content.sqlite")), key(1));
    QVERIFY(version > 0);
    alter(file, "insert into entry values (?, ?, 0, ?, 100, 1)", {key(1), QString::number(version), QByteArray("x")});

    ContentCache cache(m_folder->path(), 1 << 20);
    QVERIFY(cache.isOpen());
    QCOMPARE(cache.entryCount(), 0);
    SnippetContents reader(&cache);
    QVERIFY(reader.fetch(m_keys));
    QCOMPARE(reader.counts().read, 5);
    QCOMPARE(inflated(reader, key(1)), textOf(1));
    QCOMPARE(cache.entryCount(), 5);
}

// The cache's folder and files are the user's only; the secret is made once
// and kept, and without it (deleted) no entry held can be trusted.
void TestContentCache::filesArePrivateAndTheSecretKept()
{
    const QString folder = QDir(m_folder->path()).filePath(QStringLiteral("Norvex/cache/abc"));
    const QString keyFile = QDir(folder).filePath(QStringLiteral("content.key"));
    QByteArray secret;
    {
        ContentCache cache(folder, 1 << 20, m_folder->path());
        QVERIFY(cache.isOpen());
        QVERIFY(SnippetContents(&cache).fetch(m_keys));
        for (const QString &path : {m_folder->filePath(QStringLiteral("Norvex")), folder})
            QCOMPARE(modeOf(path), mode_t(0700));
        for (const char *name : {"content.sqlite", "content.sqlite-wal", "content.sqlite-shm", "content.key"})
            QCOMPARE(modeOf(QDir(folder).filePath(QLatin1String(name))), mode_t(0600));
        secret = contentOf(keyFile);
        QCOMPARE(secret.size(), ContentCache::KeyBytes);
    }
    {
        ContentCache cache(folder, 1 << 20, m_folder->path());
        SnippetContents reader(&cache);
        QVERIFY(reader.fetch(m_keys));
        QCOMPARE(reader.counts().fromCache, 5);
        QCOMPARE(contentOf(keyFile), secret);
    }
    QVERIFY(QFile::remove(keyFile));
    ContentCache cache(folder, 1 << 20, m_folder->path());
    QCOMPARE(cache.entryCount(), 0);
    QVERIFY(contentOf(keyFile) != secret);
    SnippetContents reader(&cache);
    QVERIFY(reader.fetch(m_keys));
    QCOMPARE(reader.counts().read, 5);
}

void TestContentCache::hostilePlace_data()
{
    // What stands where the cache's folder or one of its files goes.
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("kind");
    QTest::newRow("folder: link to another folder") << "" << "link to folder";
    QTest::newRow("folder: a file") << "" << "file";
    QTest::newRow("folder: another user's") << "" << "foreign folder";
    QTest::newRow("folder above it: a link") << ".." << "link to folder";
    QTest::newRow("file: link to the user's document") << "content.sqlite" << "link";
    QTest::newRow("file: another user's") << "content.sqlite" << "foreign";
    QTest::newRow("-wal: dangling link") << "content.sqlite-wal" << "dangling";
    QTest::newRow("-shm: FIFO") << "content.sqlite-shm" << "fifo";
    QTest::newRow("-journal: device") << "content.sqlite-journal" << "device";
    QTest::newRow("secret: link") << "content.key" << "link";
    QTest::newRow("secret: FIFO") << "content.key" << "fifo";
    QTest::newRow("read-only file system") << "" << "read-only";
    QTest::newRow("full file system") << "" << "full";
}

// Whatever stands in the cache's place is left as it is, nothing is written
// through it, the status bar is told (but for a full disk, which only means
// nothing is kept), and the composition reads the database as without a
// cache. Nothing blocks.
void TestContentCache::hostilePlace()
{
    QFETCH(QString, place);
    QFETCH(QString, kind);
    const bool root = ::geteuid() == 0;
    if ((kind.startsWith("foreign") || kind == "device") && !root)
        QSKIP("another user's entry or a device node needs root");
    const QString base = m_folder->filePath(QStringLiteral("base"));
    const QString folder = base + QStringLiteral("/Norvex/cache/abc");
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath(QStringLiteral("document.txt"));
    {
        QFile f(victim);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("the user's own document");
    }
    std::unique_ptr<privatemount::Tmpfs> mount;
    QVERIFY(QDir().mkpath(folder));
    const QString at = QDir(folder).filePath(place);
    const QByteArray at8 = QFile::encodeName(QDir::cleanPath(at));
    if (place.isEmpty() || place == "..")
        QVERIFY(QDir(QDir::cleanPath(at)).removeRecursively());
    if (kind == "link to folder")
        QVERIFY(QFile::link(elsewhere.path(), QDir::cleanPath(at)));
    else if (kind == "file" || kind == "foreign") {
        QFile f(at);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a cache");
    } else if (kind == "foreign folder")
        QVERIFY(QDir().mkpath(at));
    else if (kind == "link")
        QVERIFY(QFile::link(victim, at));
    else if (kind == "dangling")
        QVERIFY(QFile::link(elsewhere.filePath(QStringLiteral("nowhere")), at));
    else if (kind == "fifo")
        QCOMPARE(::mkfifo(at8.constData(), 0600), 0);
    else if (kind == "device")
        QCOMPARE(::mknod(at8.constData(), S_IFCHR | 0600, makedev(1, 3)), 0);
    else if (kind == "read-only" || kind == "full") {
        QVERIFY(QDir(base).removeRecursively());
        mount = std::make_unique<privatemount::Tmpfs>(base, kind == "full" ? 48 * 1024 : 1 << 20);
        if (!mount->isMounted())
            QSKIP(qPrintable(mount->error()));
        if (kind == "read-only") {
            // A cache made before the file system became read-only.
            {
                ContentCache before(folder, 1 << 20, base);
                QVERIFY(SnippetContents(&before).fetch(m_keys));
            }
            QVERIFY(mount->makeReadOnly());
        }
    }
    if (kind.startsWith("foreign"))
        QCOMPARE(::chown(at8.constData(), 65534, 65534), 0);
    const QStringList beforeList = QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);

    QSignalSpy notes(&privatefiles::Notes(), &privatefiles::NoteBoard::noted);
    QElapsedTimer clock;
    clock.start();
    {
        ContentCache cache(folder, 1 << 20, base);
        if (kind != "full") {
            QVERIFY(!cache.isOpen());
            QVERIFY(!cache.reason().isEmpty());
            QCOMPARE(notes.size(), 1);
            QVERIFY2(notes.first().first().toString().startsWith(
                         QStringLiteral("Podręczna kopia wycinków nie jest używana: ")),
                     qPrintable(notes.first().first().toString()));
        }
        for (int round = 0; round < 2; ++round) {
            SnippetContents reader(&cache);
            QVERIFY(reader.fetch(m_keys));
            QCOMPARE(reader.counts().read + reader.counts().fromCache, 5);
            for (int n = 1; n <= 5; ++n)
                QCOMPARE(inflated(reader, key(n)), textOf(n));
        }
    }
    QVERIFY2(clock.elapsed() < 5000, "nothing may block");

    QCOMPARE(contentOf(victim), QByteArray("the user's own document"));
    QCOMPARE(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
             QStringList{"document.txt"});
    if (kind != "full" && !place.isEmpty() && place != "..") {
        // The obstacle is still there, and nothing was made beside it.
        QVERIFY(QFileInfo(at).isSymLink() || QFileInfo::exists(at));
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), beforeList);
    }
    if (kind == "file")
        QCOMPARE(contentOf(folder), QByteArray("not a cache"));
}

void TestContentCache::lockedCacheIsLeftAlone_data()
{
    QTest::addColumn<QString>("holder");
    QTest::newRow("another connection, before the cache opens") << "connection";
    QTest::newRow("another program, before the cache opens") << "program";
    QTest::newRow("another connection, while the cache is open") << "while open";
}

// A cache another program holds locked is no damaged cache: nothing of it
// is deleted or replaced, the composition reads the database meanwhile, and
// once the lock is gone the entries are there as before.
void TestContentCache::lockedCacheIsLeftAlone()
{
    QFETCH(QString, holder);
    {
        ContentCache cache(m_folder->path(), 1 << 20);
        QVERIFY(SnippetContents(&cache).fetch(m_keys));
    }
    const QString file = cacheFile();
    const ino_t inode = inodeOf(file);
    std::unique_ptr<ContentCache> early;
    if (holder == "while open") {
        early = std::make_unique<ContentCache>(m_folder->path(), 1 << 20);
        QVERIFY(early->isOpen());
    }

    sqlite3 *held = nullptr;
    QProcess program;
    if (holder == "program") {
        program.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold-lock"), file});
        QVERIFY(program.waitForReadyRead(10000));
        QCOMPARE(program.readAllStandardOutput(), QByteArray("held\n"));
    } else {
        held = holdLock(file, !early);
        QVERIFY(held);
    }
    const QStringList whileHeld = entriesOf(m_folder->path());
    QSignalSpy notes(&privatefiles::Notes(), &privatefiles::NoteBoard::noted);
    {
        std::unique_ptr<ContentCache> late;
        if (!early) {
            late = std::make_unique<ContentCache>(m_folder->path(), 1 << 20);
            QCOMPARE(late->state(), ContentCache::State::Busy);
            QVERIFY(!late->isOpen());
        }
        ContentCache *cache = early ? early.get() : late.get();
        SnippetContents reader(cache);
        QVERIFY(reader.fetch(m_keys));
        QCOMPARE(reader.counts().read, 5);
        QCOMPARE(inflated(reader, key(4)), textOf(4));
    }
    QCOMPARE(notes.size(), 0); // a log line, not the user's business
    QCOMPARE(inodeOf(file), inode);
    QCOMPARE(entriesOf(m_folder->path()), whileHeld);

    if (held) {
        sqlite3_exec(held, "commit", nullptr, nullptr, nullptr);
        sqlite3_close(held);
    } else {
        program.closeWriteChannel();
        QVERIFY(program.waitForFinished(10000));
    }
    ContentCache after(m_folder->path(), 1 << 20);
    QVERIFY(after.isOpen());
    SnippetContents reader(early ? early.get() : &after);
    QVERIFY(reader.fetch(m_keys));
    QCOMPARE(reader.counts().fromCache, 5);
    QCOMPARE(inodeOf(file), inode);
}

// Past the bound the entries used least recently go; one read a moment ago
// stays although it was kept first. Uses are counted, so entries kept in the
// same millisecond still go in the order they were used.
void TestContentCache::boundDropsTheLeastRecentlyUsed()
{
    const QByteArray text(1000, 'a');
    const qint64 oneEntry = 1000 + 5 + 64;
    ContentCache cache(m_folder->path(), 3 * oneEntry + oneEntry / 2);
    const auto keep = [&](int n) { cache.put({{key(n), n, text}}); };
    keep(1);
    keep(2);
    keep(3);
    QCOMPARE(cache.take({{key(1), 1}}).size(), 1);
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

int main(int argc, char *argv[])
{
    // The other program of lockedCacheIsLeftAlone.
    if (argc == 3 && std::strcmp(argv[1], "--hold-lock") == 0)
        return holdLockUntilInputEnds(argv[2]);
    QCoreApplication app(argc, argv);
    TestContentCache test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_contentcache.moc"

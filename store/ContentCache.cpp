#include "store/ContentCache.h"

#include "core/FileNotes.h"
#include "core/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtEndian>

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/rand.h>
#include <sqlite3.h>

#include <cerrno>
#include <memory>

namespace {

// What an entry costs beyond its bytes (key, numbers, the row's overhead).
constexpr qint64 EntryOverhead = 64;
// Another program on this desk may be writing the same cache.
constexpr int BusyMilliseconds = 500;
// The digest of an entry: HMAC-SHA-256.
constexpr int DigestBytes = 32;
// The secret's file is read whole; anything larger is no secret of ours.
constexpr qint64 KeyFileLimit = 1024;
// SQLite's own files beside the cache's.
constexpr const char *Companions[] = {"-wal", "-shm", "-journal"};

qint64 costOf(const QString &key, const QByteArray &stored) { return stored.size() + key.size() + EntryOverhead; }

// SQLite's primary result code (an extended one keeps it in its low byte).
int primary(int rc) { return rc & 0xff; }
bool isDamage(int rc) { return primary(rc) == SQLITE_CORRUPT || primary(rc) == SQLITE_NOTADB; }
// Another connection holds the file: nothing is wrong with it.
bool isBusy(int rc) { return primary(rc) == SQLITE_BUSY || primary(rc) == SQLITE_LOCKED; }

// Why SQLite failed, in Polish where the user can act on it.
QString sqliteReason(sqlite3 *db, int rc)
{
    switch (primary(rc)) {
    case SQLITE_FULL:
        return privatefiles::ReasonOfErrno(ENOSPC);
    case SQLITE_READONLY:
        return privatefiles::ReasonOfErrno(EROFS);
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return privatefiles::ReasonOfErrno(EACCES);
    case SQLITE_IOERR:
        return privatefiles::ReasonOfErrno(EIO);
    default:
        return QStringLiteral("błąd bazy podręcznej: %1")
            .arg(QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
    }
}

struct MacDeleter {
    void operator()(EVP_MAC_CTX *ctx) const { EVP_MAC_CTX_free(ctx); }
};

// One prepared statement for the length of a scope.
class Statement {
public:
    // damaged is set when SQLite finds the file damaged.
    Statement(sqlite3 *db, const char *sql, bool &damaged) : m_damaged(damaged)
    {
        const int rc = db ? sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) : SQLITE_MISUSE;
        if (rc != SQLITE_OK) {
            m_damaged = m_damaged || isDamage(rc);
            sqlite3_finalize(m_stmt);
            m_stmt = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool ok() const { return m_stmt != nullptr; }
    Statement &reset()
    {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        return *this;
    }
    Statement &bind(int at, const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        sqlite3_bind_text(m_stmt, at, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement &bind(int at, qint64 value)
    {
        sqlite3_bind_int64(m_stmt, at, value);
        return *this;
    }
    Statement &bind(int at, const QByteArray &bytes)
    {
        sqlite3_bind_blob(m_stmt, at, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error.
    int step()
    {
        const int rc = sqlite3_step(m_stmt);
        m_damaged = m_damaged || isDamage(rc);
        return rc;
    }
    QByteArray digest(int column) const { return blob(column); }
    qint64 integer(int column) const { return sqlite3_column_int64(m_stmt, column); }
    QString text(int column) const
    {
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column)),
                                 sqlite3_column_bytes(m_stmt, column));
    }
    QByteArray blob(int column) const
    {
        const void *data = sqlite3_column_blob(m_stmt, column);
        return QByteArray(static_cast<const char *>(data), sqlite3_column_bytes(m_stmt, column));
    }

private:
    sqlite3_stmt *m_stmt = nullptr;
    bool &m_damaged;
};

} // namespace

ContentCache::ContentCache(const QString &folder, qint64 boundBytes, const QString &base)
    : m_base(base.isEmpty() ? QFileInfo(QDir::cleanPath(folder)).path() : base),
      m_folder(QDir::cleanPath(folder)),
      m_fileName(QDir(m_folder).filePath(QLatin1String(FileName))),
      m_bound(boundBytes)
{
    Outcome outcome = open();
    if (outcome == Outcome::Damaged) {
        qWarning("content cache %s is damaged; it is made anew", qPrintable(m_fileName));
        recreate();
        outcome = m_db ? Outcome::Ok : Outcome::Failed;
    }
    if (outcome == Outcome::Ok)
        m_state = State::Open;
}

ContentCache::~ContentCache() { close(); }

QString ContentCache::baseFolder() { return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation); }

QString ContentCache::folderFor(const QString &databaseIdentity)
{
    return baseFolder() + QStringLiteral("/Norvex/Folianto/cache/") + databaseIdentity;
}

void ContentCache::refuse(State state, const QString &reason)
{
    close();
    m_state = state;
    m_reason = reason;
    privatefiles::Note(QStringLiteral("Podręczna kopia wycinków nie jest używana: ") + reason);
}

// The folders and every file the cache and SQLite may open, before any of
// them is opened: SQLite itself would follow a link at a companion's place.
QString ContentCache::checkPlace() const
{
    const QString folder = privatefiles::EnsureFolder(m_base, m_folder);
    if (!folder.isEmpty())
        return folder;
    QStringList files{m_fileName, QDir(m_folder).filePath(QLatin1String(KeyFileName))};
    for (const char *suffix : Companions)
        files << m_fileName + QLatin1String(suffix);
    for (const QString &file : std::as_const(files)) {
        const privatefiles::Entry entry = privatefiles::EntryAt(file);
        if (entry == privatefiles::Entry::Missing || entry == privatefiles::Entry::RegularFile)
            continue;
        return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(file), privatefiles::ReasonOfEntry(entry));
    }
    return {};
}

// The digest's secret, made on first use. *fresh: it was made now (or made
// again), so no entry held before can be checked.
QString ContentCache::loadKey(bool *fresh)
{
    *fresh = false;
    const QString file = QDir(m_folder).filePath(QLatin1String(KeyFileName));
    for (int attempt = 0; attempt < 2; ++attempt) {
        const privatefiles::ReadResult read = privatefiles::ReadFile(file, KeyFileLimit);
        if (read.status == privatefiles::ReadResult::Refused)
            return read.reason;
        if (read.status == privatefiles::ReadResult::Read && read.bytes.size() == KeyBytes) {
            m_key = read.bytes;
            return {};
        }
        QByteArray key(KeyBytes, Qt::Uninitialized);
        if (RAND_bytes(reinterpret_cast<unsigned char *>(key.data()), KeyBytes) != 1)
            return QStringLiteral("brak liczb losowych dla klucza");
        if (read.status == privatefiles::ReadResult::Missing) {
            bool existed = false;
            const QString made = privatefiles::CreateNewFile(file, key, &existed);
            if (!made.isEmpty())
                return made;
            if (existed)
                continue; // another program made it meanwhile: read its key
        } else {
            // Cut short or too long: no entry can be checked against it.
            const QString written = privatefiles::WriteFile(file, key);
            if (!written.isEmpty())
                return written;
        }
        m_key = key;
        *fresh = true;
        return {};
    }
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(file), QStringLiteral("nie można odczytać klucza"));
}

ContentCache::Outcome ContentCache::open()
{
    close();
    m_damaged = false;
    m_reason.clear();
    m_state = State::Failed;
    QString refused = checkPlace();
    if (!refused.isEmpty()) {
        refuse(State::Refused, refused);
        return Outcome::Refused;
    }
    bool freshKey = false;
    refused = loadKey(&freshKey);
    if (!refused.isEmpty()) {
        refuse(State::Refused, refused);
        return Outcome::Refused;
    }
    // Made here, private, so that SQLite (whose files take the database
    // file's mode) never makes one readable by others.
    const QString made = privatefiles::CreateNewFile(m_fileName, QByteArray());
    if (!made.isEmpty()) {
        refuse(State::Failed, made);
        return Outcome::Failed;
    }
    return openFile(freshKey);
}

ContentCache::Outcome ContentCache::openFile(bool freshKey)
{
    const int opened = sqlite3_open_v2(QFile::encodeName(m_fileName).constData(), &m_db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (opened != SQLITE_OK) {
        const QString why = sqliteReason(m_db, opened);
        refuse(State::Failed, QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(m_fileName), why));
        return Outcome::Failed;
    }
    sqlite3_busy_timeout(m_db, BusyMilliseconds);
    // Space freed by eviction goes back to the file system; several
    // programs may read while one writes. A file of another format (or
    // none yet) gets this one's tables, emptied.
    int rc = run("pragma auto_vacuum = incremental");
    if (rc == SQLITE_OK)
        rc = run("pragma journal_mode = wal");
    if (rc == SQLITE_OK)
        rc = run("pragma synchronous = normal");
    if (rc == SQLITE_OK)
        rc = run("begin immediate");
    if (rc == SQLITE_OK) {
        int version = -1;
        {
            Statement user(m_db, "pragma user_version", m_damaged);
            if (user.ok() && user.step() == SQLITE_ROW)
                version = int(user.integer(0));
        }
        if (version != FormatVersion) {
            for (const char *sql :
                 {"drop table if exists entry", "drop table if exists meta",
                  "create table entry (key text primary key, version integer not null, digest blob not null, "
                  "bytes blob not null, cost integer not null, used integer not null)",
                  "create index entry_used on entry (used)",
                  "create table meta (name text primary key, value integer)", "pragma user_version = 2"}) {
                if (rc == SQLITE_OK)
                    rc = run(sql);
            }
        } else if (freshKey) {
            rc = run("delete from entry");
        }
        rc = rc == SQLITE_OK ? run("commit") : rc;
    }
    static_assert(FormatVersion == 2, "the statement above sets the format's number");
    if (rc == SQLITE_OK) {
        exec("pragma incremental_vacuum");
        return Outcome::Ok;
    }
    const QString why = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(m_fileName), sqliteReason(m_db, rc));
    const QByteArray sqliteText = sqlite3_errmsg(m_db);
    if (!sqlite3_get_autocommit(m_db))
        run("rollback");
    if (isDamage(rc)) {
        close();
        return Outcome::Damaged;
    }
    if (isBusy(rc)) {
        // Not the user's business: the texts are read from the database.
        qWarning("content cache %s is held by another program (%s); not used this time", qPrintable(m_fileName),
                 sqliteText.constData());
        close();
        m_state = State::Busy;
        m_reason = QStringLiteral("%1: plik używany przez inny program").arg(QDir::toNativeSeparators(m_fileName));
        return Outcome::Busy;
    }
    refuse(State::Failed, why);
    return Outcome::Failed;
}

void ContentCache::close()
{
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
}

// A file that is not a cache any more (damaged, or something else written
// over it) is thrown away and started afresh; one that cannot be made leaves
// the cache closed, which reads as empty. Only regular files of the user's
// are removed (open() checked what stands there).
void ContentCache::recreate()
{
    close();
    privatefiles::Remove(m_fileName);
    for (const char *suffix : Companions)
        privatefiles::Remove(m_fileName + QLatin1String(suffix));
    if (open() == Outcome::Ok)
        m_state = State::Open;
}

int ContentCache::run(const char *sql)
{
    if (!m_db)
        return SQLITE_MISUSE;
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
    m_damaged = m_damaged || isDamage(rc);
    return rc;
}

void ContentCache::recoverIfDamaged()
{
    if (!m_damaged)
        return;
    m_damaged = false;
    qWarning("content cache %s is damaged; it is made anew", qPrintable(m_fileName));
    recreate();
}

// The next number of the counter that orders the entries by their last use;
// inside a write transaction.
qint64 ContentCache::nextUse()
{
    Statement count(m_db,
                    "insert into meta (name, value) values ('uses', 1) "
                    "on conflict (name) do update set value = value + 1 returning value",
                    m_damaged);
    return count.ok() && count.step() == SQLITE_ROW ? count.integer(0) : 0;
}

QByteArray ContentCache::digestOf(const QString &key, qint64 version, const QByteArray &bytes) const
{
    // The key and the version go in with the bytes, so that an entry moved
    // to another key or version fails too; the key's length keeps the
    // fields apart.
    const QByteArray key8 = key.toUtf8();
    QByteArray head(4 + 8, Qt::Uninitialized);
    qToBigEndian(quint32(key8.size()), head.data());
    qToBigEndian(quint64(version), head.data() + 4);

    QByteArray out(DigestBytes, '\0');
    // Fetched once for the process (OpenSSL looks the method up by name) and
    // kept to its end, so no order of exit handlers matters.
    static EVP_MAC *const mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    const std::unique_ptr<EVP_MAC_CTX, MacDeleter> ctx(mac ? EVP_MAC_CTX_new(mac) : nullptr);
    char digestName[] = "SHA256";
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digestName, 0),
                                 OSSL_PARAM_construct_end()};
    size_t length = 0;
    const auto feed = [&](const QByteArray &part) {
        return EVP_MAC_update(ctx.get(), reinterpret_cast<const unsigned char *>(part.constData()),
                              size_t(part.size()))
               == 1;
    };
    const bool ok = ctx
                    && EVP_MAC_init(ctx.get(), reinterpret_cast<const unsigned char *>(m_key.constData()),
                                    size_t(m_key.size()), params)
                           == 1
                    && feed(head) && feed(key8) && feed(bytes)
                    && EVP_MAC_final(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &length,
                                     size_t(out.size()))
                           == 1
                    && length == size_t(DigestBytes);
    // No digest, no entry: an empty one never matches.
    return ok ? out : QByteArray();
}

QHash<QString, QByteArray> ContentCache::take(const QList<QPair<QString, qint64>> &wanted)
{
    const RecoverAfterUse recover(*this);
    QHash<QString, QByteArray> found;
    QStringList damaged;
    if (wanted.isEmpty() || !exec("begin immediate"))
        return found;
    {
        Statement find(m_db, "select version, digest, bytes from entry where key = ?", m_damaged);
        Statement touch(m_db, "update entry set used = ? where key = ?", m_damaged);
        const qint64 use = nextUse();
        for (const auto &[key, version] : wanted) {
            if (!find.ok() || !touch.ok())
                break;
            if (find.reset().bind(1, key).step() != SQLITE_ROW || find.integer(0) != version)
                continue;
            const QByteArray bytes = find.blob(2);
            const QByteArray held = find.digest(1);
            const QByteArray expected = digestOf(key, version, bytes);
            if (expected.isEmpty() || held.size() != expected.size()
                || CRYPTO_memcmp(held.constData(), expected.constData(), size_t(expected.size())) != 0) {
                damaged << key;
                continue;
            }
            found.insert(key, bytes);
            touch.reset().bind(1, use).bind(2, key).step();
        }
    }
    exec("commit");
    dropDamaged(damaged);
    return found;
}

void ContentCache::dropDamaged(const QStringList &keys)
{
    if (keys.isEmpty() || !exec("begin immediate"))
        return;
    {
        Statement drop(m_db, "delete from entry where key = ?", m_damaged);
        for (const QString &key : keys)
            if (drop.ok())
                drop.reset().bind(1, key).step();
    }
    exec("commit");
}

void ContentCache::put(const QList<Entry> &entries)
{
    const RecoverAfterUse recover(*this);
    if (entries.isEmpty() || m_bound <= 0 || !exec("begin immediate"))
        return;
    qint64 highest = 0;
    int failed = SQLITE_OK;
    {
        Statement keep(m_db, "insert or replace into entry (key, version, digest, bytes, cost, used) "
                             "values (?, ?, ?, ?, ?, ?)",
                       m_damaged);
        const qint64 use = nextUse();
        for (const Entry &e : entries) {
            if (!keep.ok())
                break;
            const QByteArray digest = digestOf(e.key, e.recordVersion, e.stored);
            if (digest.isEmpty())
                continue;
            const int rc = keep.reset()
                               .bind(1, e.key)
                               .bind(2, e.recordVersion)
                               .bind(3, digest)
                               .bind(4, e.stored)
                               .bind(5, costOf(e.key, e.stored))
                               .bind(6, use)
                               .step();
            if (rc != SQLITE_DONE && failed == SQLITE_OK)
                failed = rc;
            highest = std::max(highest, e.recordVersion);
        }
        Statement mark(m_db, "insert into meta (name, value) values ('highest', ?) "
                             "on conflict (name) do update set value = max(value, excluded.value)",
                       m_damaged);
        if (mark.ok())
            mark.bind(1, highest).step();
    }
    const int committed = failed == SQLITE_OK ? run("commit") : failed;
    if (committed != SQLITE_OK) {
        // A full disk or a read-only file: the entries are not kept, and the
        // texts are read from the database as without a cache.
        if (!m_writeFailureLogged && !isBusy(committed))
            qWarning("content cache %s: entries not kept: %s", qPrintable(m_fileName),
                     qPrintable(sqliteReason(m_db, committed)));
        if (!sqlite3_get_autocommit(m_db))
            run("rollback");
        m_writeFailureLogged = m_writeFailureLogged || !isBusy(committed);
        return;
    }
    evictPastBound();
}

void ContentCache::evictPastBound()
{
    qint64 held = heldBytes();
    if (held <= m_bound || !exec("begin immediate"))
        return;
    {
        Statement oldest(m_db, "select key, cost from entry order by used, rowid", m_damaged);
        QStringList gone;
        while (held > m_bound && oldest.ok() && oldest.step() == SQLITE_ROW) {
            gone << oldest.text(0);
            held -= oldest.integer(1);
        }
        oldest.reset();
        Statement drop(m_db, "delete from entry where key = ?", m_damaged);
        for (const QString &key : std::as_const(gone))
            if (drop.ok())
                drop.reset().bind(1, key).step();
    }
    exec("commit");
    exec("pragma incremental_vacuum");
}

void ContentCache::checkAgainst(qint64 currentTransaction)
{
    const RecoverAfterUse recover(*this);
    Statement highest(m_db, "select value from meta where name = 'highest'", m_damaged);
    if (!highest.ok() || highest.step() != SQLITE_ROW || highest.integer(0) <= currentTransaction)
        return;
    highest.reset();
    exec("begin immediate");
    exec("delete from entry");
    exec("delete from meta where name = 'highest'");
    exec("commit");
    exec("pragma incremental_vacuum");
}

qint64 ContentCache::heldBytes()
{
    Statement sum(m_db, "select coalesce(sum(cost), 0) from entry", m_damaged);
    return sum.ok() && sum.step() == SQLITE_ROW ? sum.integer(0) : 0;
}

int ContentCache::entryCount()
{
    Statement count(m_db, "select count(*) from entry", m_damaged);
    return count.ok() && count.step() == SQLITE_ROW ? int(count.integer(0)) : 0;
}

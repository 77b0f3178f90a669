#include "store/ContentCache.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <sqlite3.h>
#include <zlib.h>

namespace {

// What an entry costs beyond its bytes (key, numbers, the row's overhead).
constexpr qint64 EntryOverhead = 64;
// Another program on this desk may be writing the same cache.
constexpr int BusyMilliseconds = 500;

quint32 checksumOf(const QByteArray &bytes)
{
    return quint32(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(bytes.constData()),
                         uInt(bytes.size())));
}

qint64 costOf(const QString &key, const QByteArray &stored) { return stored.size() + key.size() + EntryOverhead; }

qint64 now() { return QDateTime::currentMSecsSinceEpoch(); }

bool isDamage(int rc) { return rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB; }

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

ContentCache::ContentCache(const QString &folder, qint64 boundBytes)
    : m_folder(folder), m_fileName(QDir(folder).filePath(QStringLiteral("content.sqlite"))), m_bound(boundBytes)
{
    if (!open())
        recreate();
}

ContentCache::~ContentCache() { close(); }

QString ContentCache::folderFor(const QString &databaseIdentity)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
           + QStringLiteral("/Norvex/Folianto/cache/") + databaseIdentity;
}

bool ContentCache::open()
{
    close();
    m_damaged = false;
    if (!QDir().mkpath(m_folder))
        return false;
    QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (sqlite3_open_v2(QFile::encodeName(m_fileName).constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr)
        != SQLITE_OK) {
        close();
        return false;
    }
    sqlite3_busy_timeout(m_db, BusyMilliseconds);
    // Space freed by eviction goes back to the file system; several
    // programs may read while one writes.
    const bool ok = exec("pragma auto_vacuum = incremental") && exec("pragma journal_mode = wal")
                    && exec("pragma synchronous = normal")
                    && exec("create table if not exists entry (key text primary key, version integer not null, "
                            "checksum integer not null, bytes blob not null, cost integer not null, "
                            "used integer not null)")
                    && exec("create index if not exists entry_used on entry (used)")
                    && exec("create table if not exists meta (name text primary key, value integer)");
    if (!ok) {
        close();
        return false;
    }
    return true;
}

void ContentCache::close()
{
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
}

// A file that is not a cache any more (damaged, or something else written
// over it) is thrown away and started afresh; one that cannot be made leaves
// the cache closed, which reads as empty.
void ContentCache::recreate()
{
    close();
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(m_fileName + QLatin1String(suffix));
    open();
}

bool ContentCache::exec(const char *sql)
{
    if (!m_db)
        return false;
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
    m_damaged = m_damaged || isDamage(rc);
    return rc == SQLITE_OK;
}

void ContentCache::recoverIfDamaged()
{
    if (!m_damaged)
        return;
    m_damaged = false;
    recreate();
}

QHash<QString, QByteArray> ContentCache::take(const QList<QPair<QString, qint64>> &wanted)
{
    const RecoverAfterUse recover(*this);
    QHash<QString, QByteArray> found;
    QStringList damaged;
    if (!exec("begin immediate"))
        return found;
    {
        Statement find(m_db, "select version, checksum, bytes from entry where key = ?", m_damaged);
        Statement touch(m_db, "update entry set used = ? where key = ?", m_damaged);
        const qint64 usedAt = now();
        for (const auto &[key, version] : wanted) {
            if (!find.ok() || !touch.ok())
                break;
            if (find.reset().bind(1, key).step() != SQLITE_ROW || find.integer(0) != version)
                continue;
            const QByteArray bytes = find.blob(2);
            if (quint32(find.integer(1)) != checksumOf(bytes)) {
                damaged << key;
                continue;
            }
            found.insert(key, bytes);
            touch.reset().bind(1, usedAt).bind(2, key).step();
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
    {
        Statement keep(m_db, "insert or replace into entry (key, version, checksum, bytes, cost, used) "
                             "values (?, ?, ?, ?, ?, ?)",
                       m_damaged);
        const qint64 usedAt = now();
        for (const Entry &e : entries) {
            if (!keep.ok())
                break;
            keep.reset()
                .bind(1, e.key)
                .bind(2, e.recordVersion)
                .bind(3, qint64(checksumOf(e.stored)))
                .bind(4, e.stored)
                .bind(5, costOf(e.key, e.stored))
                .bind(6, usedAt)
                .step();
            highest = std::max(highest, e.recordVersion);
        }
        Statement mark(m_db, "insert into meta (name, value) values ('highest', ?) "
                             "on conflict (name) do update set value = max(value, excluded.value)",
                       m_damaged);
        if (mark.ok())
            mark.bind(1, highest).step();
    }
    exec("commit");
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
    exec("begin immediate");
    exec("delete from entry");
    exec("delete from meta");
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

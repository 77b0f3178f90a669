#pragma once
// The snippets' stored texts kept on this desk, so that a composition over a
// slow link fetches only what changed since it last read it.
//
// An entry is a snippet's text exactly as stored (compressed), kept under
// the snippet's key with the record version it was read at: every change of
// the row gives it a new record version, so an entry is used only while the
// row is as it was, whoever changed it. One file per database (the folder is
// named by DatabaseIdentity), bounded in size: the entries used least
// recently go first. Each entry carries a checksum that is checked whenever
// it is read; a damaged entry is dropped and read from the database again.
//
// The cache only ever saves reading: nothing that decides a change (the
// check before a schema is saved, a snippet opened for editing) reads it.
// A cache that cannot be opened or written behaves as an empty one.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

struct sqlite3;

class ContentCache {
public:
    // A cache in folder (created when missing), holding at most boundBytes.
    ContentCache(const QString &folder, qint64 boundBytes);
    ~ContentCache();
    ContentCache(const ContentCache &) = delete;
    ContentCache &operator=(const ContentCache &) = delete;

    bool isOpen() const { return m_db != nullptr; }
    QString fileName() const { return m_fileName; }
    qint64 boundBytes() const { return m_bound; }

    struct Entry {
        QString key;
        qint64 recordVersion = 0;
        QByteArray stored;
    };

    // The stored texts of those wanted (key, record version) pairs whose
    // entry is held at that version and intact; they count as used now. A
    // damaged entry is dropped.
    QHash<QString, QByteArray> take(const QList<QPair<QString, qint64>> &wanted);
    // Keeps the entries (one version per key: a newer one replaces the
    // older), then drops the least recently used past the bound.
    void put(const QList<Entry> &entries);
    // Drops every entry when the database has gone back in time: an entry
    // newer than the database's current transaction (a restored copy) may
    // name a version the database will now give to another text.
    void checkAgainst(qint64 currentTransaction);

    // What the entries hold, in bytes as the bound counts them.
    qint64 heldBytes();
    int entryCount();

    // $XDG_CACHE_HOME/Norvex/Folianto/cache/<identity>
    static QString folderFor(const QString &databaseIdentity);

private:
    bool open();
    void close();
    bool exec(const char *sql);
    void evictPastBound();
    void dropDamaged(const QStringList &keys);
    void recreate();
    // A file found damaged during a use is started afresh after it.
    void recoverIfDamaged();
    struct RecoverAfterUse {
        ContentCache &cache;
        ~RecoverAfterUse() { cache.recoverIfDamaged(); }
    };

    QString m_folder;
    QString m_fileName;
    qint64 m_bound;
    sqlite3 *m_db = nullptr;
    bool m_damaged = false;
};

// The cache of the database the shared connection works on, or nullptr when
// the host setting "contentCacheMB" is 0 or the database is a local file
// (read as fast as any cache). Opened once per connection: it reads the
// database's identity and current transaction (two small statements) the
// first time a connection asks. Never fails: a cache that cannot be had is
// nullptr.
ContentCache *SharedContentCache();
// Forgets the cache SharedContentCache opened (tests; a changed setting).
void CloseSharedContentCache();
// Whether the shared cache is used for a database reached this way.
bool ContentCacheServes(const QByteArray &databaseName, qint64 boundBytes);

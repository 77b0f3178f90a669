#pragma once
// The snippets' stored texts kept on this desk, so that a composition over a
// slow link fetches only what changed since it last read it.
//
// An entry is a snippet's text exactly as stored (compressed), kept under
// the snippet's key with the record version it was read at: every change of
// the row gives it a new record version, so an entry is used only while the
// row is as it was, whoever changed it. One file per database (the folder is
// named by DatabaseIdentity), bounded in size: the entries used least
// recently go first (a counter of uses orders them, not the clock).
//
// Each entry carries a keyed digest (HMAC-SHA-256 of its key, version and
// bytes) under a secret of this user's kept beside the file (content.key,
// 0600, made on first use): an entry whose bytes were changed behind the
// cache's back, by a failing disk or by anything that cannot know the
// secret, fails the check and is read from the database again.
//
// The folder, the file and SQLite's companions (-wal, -shm, -journal) are the
// user's own: a link, FIFO, device or another user's entry in their place,
// or a folder that cannot be written, leaves the cache unused with a note
// for the status bar, and nothing is written through it. A cache another
// program holds locked is left alone and unused this time (a log line says
// so); only a file SQLite finds damaged is thrown away and made anew.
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
    // A cache in folder (created when missing, every folder from below base
    // down to it checked), holding at most boundBytes. base is the XDG folder
    // the cache lives under; empty: the folder's parent.
    ContentCache(const QString &folder, qint64 boundBytes, const QString &base = {});
    ~ContentCache();
    ContentCache(const ContentCache &) = delete;
    ContentCache &operator=(const ContentCache &) = delete;

    // How the opening went.
    enum class State {
        Open,
        Busy,    // another program holds the file locked: left alone, unused
        Refused, // what stands in its place is not the user's own folder or file
        Failed,  // cannot be made or opened (read-only, full disk, ...)
    };
    State state() const { return m_state; }
    // Why the cache is not open, in Polish (with the path); empty when open.
    QString reason() const { return m_reason; }

    bool isOpen() const { return m_db != nullptr; }
    QString fileName() const { return m_fileName; }
    qint64 boundBytes() const { return m_bound; }

    struct Entry {
        QString key;
        qint64 recordVersion = 0;
        QByteArray stored;
    };

    // The stored texts of those wanted (key, record version) pairs whose
    // entry is held at that version and intact; they count as used now. An
    // entry that fails its digest is dropped.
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

    // The cache's file format; a file of another one is emptied on opening.
    static constexpr int FormatVersion = 2;
    static constexpr char FileName[] = "content.sqlite";
    static constexpr char KeyFileName[] = "content.key";
    // The digest's secret, in bytes.
    static constexpr int KeyBytes = 32;

    // $XDG_CACHE_HOME (the folders below it are checked).
    static QString baseFolder();
    // $XDG_CACHE_HOME/Norvex/Folianto/cache/<identity>
    static QString folderFor(const QString &databaseIdentity);

private:
    enum class Outcome { Ok, Busy, Damaged, Refused, Failed };
    Outcome open();
    Outcome openFile(bool freshKey);
    QString checkPlace() const;
    QString loadKey(bool *fresh);
    void refuse(State state, const QString &reason);
    void close();
    int run(const char *sql);
    bool exec(const char *sql) { return run(sql) == 0; }
    qint64 nextUse();
    QByteArray digestOf(const QString &key, qint64 version, const QByteArray &bytes) const;
    void evictPastBound();
    void dropDamaged(const QStringList &keys);
    void recreate();
    // A file found damaged during a use is started afresh after it.
    void recoverIfDamaged();
    struct RecoverAfterUse {
        ContentCache &cache;
        ~RecoverAfterUse() { cache.recoverIfDamaged(); }
    };

    QString m_base;
    QString m_folder;
    QString m_fileName;
    qint64 m_bound;
    sqlite3 *m_db = nullptr;
    QByteArray m_key;
    State m_state = State::Failed;
    QString m_reason;
    bool m_damaged = false;
    bool m_writeFailureLogged = false;
};

// The cache of the database the shared connection works on, or nullptr when
// the host setting "contentCacheMB" is 0 or the database is a local file
// (read as fast as any cache). Opened once per connection: it reads the
// database's identity and current transaction (two small statements) the
// first time a connection asks. Never fails: a cache that cannot be had is
// nullptr (a busy one is asked again on the next connection).
ContentCache *SharedContentCache();
// Forgets the cache SharedContentCache opened (tests; a changed setting).
void CloseSharedContentCache();
// Whether the shared cache is used for a database reached this way.
bool ContentCacheServes(const QByteArray &databaseName, qint64 boundBytes);

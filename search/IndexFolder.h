#pragma once
// Where the index lives and how it is opened. One folder per database, named
// after the database's identity (store/DatabaseIdentity.h), under the user's
// cache: $XDG_CACHE_HOME/Norvex/Folianto/index/<identity>/. The index is
// local and derived: whatever is wrong with the folder (damaged, made by
// another format of the program, made for another database) is put right by
// building it again from the library.
//
// Two copies of the program on one database share the folder: the index's
// own write lock lets one of them write at a time; the other reads what the
// writer has committed, and writes later.
//
// The index's library opens its own files, following links and waiting on a
// FIFO as any open does. So before it opens anything, the folder and every
// folder above it up to the cache are checked to be real folders of this
// user (made private, 0700, when missing), and every entry in the folder a
// regular file of this user: a link, a FIFO, a device, a file where the
// folder should be, an entry of another user, or a file that sends the
// library to an index elsewhere, is refused with a Polish reason and left
// as it is, and nothing is opened or written. The index's files are made
// private (0600) whenever the program writes them.

#include <QString>

#include <functional>
#include <memory>

namespace Xapian {
class Database;
class WritableDatabase;
}

namespace search {

// The format of what this program keeps in an index; an index of another
// format is built again.
inline constexpr int IndexFormat = 1;

// $XDG_CACHE_HOME/Norvex/Folianto/index/<identity>
QString IndexFolderFor(const QString &databaseIdentity);
// $XDG_CACHE_HOME: the folders below it are the program's and are checked.
QString IndexCacheBase();

// Whether a readable index in the folder was built by this format for this
// database; false for a folder that is not (yet) such an index.
bool IsCurrentIndex(const Xapian::Database &index, const QString &databaseIdentity);

class IndexFolder {
public:
    // base: the folder below which every folder down to this one is the
    // program's own and is checked (the user's cache); empty for the
    // folder's parent.
    IndexFolder(QString folder, QString databaseIdentity, QString base = {});

    QString folder() const { return m_folder; }
    QString identity() const { return m_identity; }

    // Makes the folder (private) when missing and checks it and its entries;
    // the empty text, or why it cannot be used (in Polish, with the path).
    QString prepare() const;
    // The same check without making anything; a missing folder passes.
    QString check() const;
    // Makes the folder and its files private again (the index's library
    // makes them as the process's mask of modes says).
    void makePrivate() const;

    enum class Opened {
        Ready,   // writable, current (built again from nothing when it was not)
        Busy,    // another copy of the program writes it now
        Refused, // the folder or something in it is not ours to write: reason says why
    };
    // Opens the index for writing, creating it, and building it anew when it
    // is damaged, of another format or of another database. Throws
    // Xapian::Error when the folder cannot be written at all.
    Opened openForWriting(std::unique_ptr<Xapian::WritableDatabase> &writer, QString *reason = nullptr) const;
    // Starts the index again, empty, in the writer's place (the writer is
    // closed first). Busy when another copy took the lock in between.
    Opened startAgain(std::unique_ptr<Xapian::WritableDatabase> &writer, QString *reason = nullptr) const;

    // Writes the committed index again, compactly, beside the folder, and
    // puts the copy in the folder's place in one step (the two folders
    // change places); the writer is closed. An index built or changed in
    // many commits has half-empty blocks: this takes it to about half its
    // size. Readers open before see what they saw until they open again.
    // False, with the index and the writer as they were, when stopped()
    // says so during the copy or the folders cannot change places.
    // Xapian::Error when the copy cannot be written.
    bool compact(std::unique_ptr<Xapian::WritableDatabase> &writer, const std::function<bool()> &stopped) const;

    // The committed index for reading; nothing when there is none yet, it
    // is not a current index of this database, or the folder is refused
    // (reason says why). Never throws.
    std::unique_ptr<Xapian::Database> openForReading(QString *reason = nullptr) const;

private:
    void stamp(Xapian::WritableDatabase &writer) const;
    QString checkEntries(const QString &folder) const;

    QString m_folder;
    QString m_identity;
    QString m_base;
};

} // namespace search

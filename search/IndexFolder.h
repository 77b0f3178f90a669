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

// Whether a readable index in the folder was built by this format for this
// database; false for a folder that is not (yet) such an index.
bool IsCurrentIndex(const Xapian::Database &index, const QString &databaseIdentity);

class IndexFolder {
public:
    IndexFolder(QString folder, QString databaseIdentity);

    QString folder() const { return m_folder; }
    QString identity() const { return m_identity; }

    enum class Opened {
        Ready,   // writable, current (built again from nothing when it was not)
        Busy,    // another copy of the program writes it now
    };
    // Opens the index for writing, creating it, and building it anew when it
    // is damaged, of another format or of another database. Throws
    // Xapian::Error when the folder cannot be written at all.
    Opened openForWriting(std::unique_ptr<Xapian::WritableDatabase> &writer) const;
    // Starts the index again, empty, in the writer's place (the writer is
    // closed first). Busy when another copy took the lock in between.
    Opened startAgain(std::unique_ptr<Xapian::WritableDatabase> &writer) const;

    // Writes the committed index again, compactly, beside the folder, and
    // puts the copy in the folder's place in one step (the two folders
    // change places); the writer is closed. An index built or changed in
    // many commits has half-empty blocks: this takes it to about half its
    // size. Readers open before see what they saw until they open again.
    // False, with the index and the writer as they were, when stopped()
    // says so during the copy or the folders cannot change places.
    // Xapian::Error when the copy cannot be written.
    bool compact(std::unique_ptr<Xapian::WritableDatabase> &writer, const std::function<bool()> &stopped) const;

    // The committed index for reading; nothing when there is none yet, or it
    // is not a current index of this database. Never throws.
    std::unique_ptr<Xapian::Database> openForReading() const;

private:
    void stamp(Xapian::WritableDatabase &writer) const;

    QString m_folder;
    QString m_identity;
};

} // namespace search

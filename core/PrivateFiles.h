#pragma once
// The program's own files and folders under the user's XDG folders (the
// recovery copies, the fields' values, the search index, the content cache,
// the spelling list, the fetched guide): created private (0700 folders, 0600
// files), never written or read through a symbolic link, a FIFO, a device or
// an entry that belongs to someone else, and never waited on: every open is
// non-blocking until the entry is known to be a regular file.
//
// Failures are values: an empty reason is success, anything else is a Polish
// sentence fit for the status bar or a message box.

#include <QByteArray>
#include <QString>

#include <optional>

namespace privatefiles {

// Why a file operation failed, in Polish, from an errno value: "brak miejsca
// na dysku" for a full disk, "brak uprawnień" for a refused access, and so on.
QString ReasonOfErrno(int error);

// Makes `folder` and every folder between `base` and it, each 0700, and
// checks every one of them below `base`: a real folder (not a link), owned by
// this user, writable. `base` (an XDG folder such as ~/.cache) must exist or
// be creatable; it is not checked beyond that, since it is the user's own.
// Returns the empty text, or the reason the folder cannot be used.
QString EnsureFolder(const QString &base, const QString &folder);

// What stands at `path`, without following a link.
enum class Entry { Missing, RegularFile, Folder, Link, Other, Foreign };
Entry EntryAt(const QString &path);
// The reason an entry of that kind cannot be used where a regular file of
// ours is expected ("to dowiązanie symboliczne", "to nie jest zwykły plik",
// "należy do innego użytkownika"); empty for Missing and RegularFile.
QString ReasonOfEntry(Entry entry);

struct ReadResult {
    enum Status { Missing, Read, TooLarge, Refused } status = Missing;
    QByteArray bytes;
    qint64 size = 0;   // the file's size, also when too large
    QString reason;    // for Refused and TooLarge
};

// Reads a regular file of ours whole, at most `limit` bytes. A link, FIFO,
// device, socket or another owner's file is refused without blocking; a file
// past the limit is not read (its size is given).
ReadResult ReadFile(const QString &path, qint64 limit);

// Opens a regular file of ours for reading: O_NOFOLLOW and O_NONBLOCK for the
// check, then an ordinary blocking descriptor (O_CLOEXEC). Returns the
// descriptor, or -1 with the reason. For readers that stream a file.
int OpenForReading(const QString &path, QString *reason);

// Writes `bytes` as the whole new content of `path`: into a new private file
// beside it (O_CREAT | O_EXCL | O_NOFOLLOW, 0600), flushed to disk, then
// renamed over the old one. What stands at `path` must be missing or a
// regular file of ours; anything else is refused and left as it is. The old
// content stays whole until the rename. Returns the empty text or the reason.
QString WriteFile(const QString &path, const QByteArray &bytes);

// Writes the new file beside `path` without putting it in place yet: for
// writers that must replace several files together. Returns the temporary
// file's name, or nothing with the reason.
std::optional<QString> WriteBeside(const QString &path, const QByteArray &bytes, QString *reason);

// Renames `from` over `to` after checking that `to` is missing or a regular
// file of ours. Returns the empty text or the reason.
QString ReplaceWith(const QString &from, const QString &to);

// Deletes a regular file of ours (a link is removed as a link, never followed).
bool Remove(const QString &path);

// Puts `bytes` at `path` only when nothing stands there yet: written beside,
// then linked into place whole, so that a reader never meets half of it and
// two writers racing for it never replace each other's. *existed tells that
// something stood there already (it is left as it is; the caller reads it).
// Returns the empty text or the reason.
QString CreateNewFile(const QString &path, const QByteArray &bytes, bool *existed = nullptr);

// Like EnsureFolder, for a reader: makes nothing and needs no right to
// write. Every folder below `base` down to `folder` that exists must be a
// real folder of ours; a missing one ends the check (nothing is below it).
// Returns the empty text or the reason.
QString CheckFolder(const QString &base, const QString &folder);

} // namespace privatefiles

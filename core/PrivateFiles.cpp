/*
 * Keeps the program's private files by looking at each entry with lstat or fstat before it is
 * used, and turns every failure into a reason text that withPath builds from ReasonOfErrno or
 * ReasonOfEntry. Writers go through WriteBeside, which makes a flushed 0600 temporary file next to
 * the target. ReplaceWith then renames it over the target, or CreateNewFile hard-links it into
 * place. Readers open with O_NOFOLLOW and O_NONBLOCK and switch to blocking only once fstat has
 * shown a regular file. EnsureFolder and CheckFolder walk the same components from base to folder:
 * the first creates folders, the second only looks.
 */
#include "core/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace privatefiles {

namespace {

// System calls take paths in the local 8-bit encoding Qt uses for file names, so every path given
// to open, lstat, rename, link or unlink passes through this.
QByteArray native(const QString &path) { return QFile::encodeName(path); }

// Retries a call that a signal interrupted.
template <typename Call>
auto retrying(Call call)
{
    // The result keeps the call's own type (int for open, ssize_t for read and write), so the -1
    // test works for each call.
    decltype(call()) result;
    do {
        result = call();
    } while (result == -1 && errno == EINTR);
    return result;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qint64 left = bytes.size();
    // A write may take fewer bytes than asked, so the loop moves on by what was written. Any
    // failure other than EINTR returns false, with errno left as the failing write set it.
    while (left > 0) {
        const ssize_t written = retrying([&] { return ::write(fd, data, size_t(left)); });
        if (written < 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

Entry entryOf(const struct stat &st)
{
    // A link is tested first, so it is reported as a link whoever owns it. Everything else not
    // owned by the effective user is Foreign, whatever its type.
    if (S_ISLNK(st.st_mode))
        return Entry::Link;
    if (st.st_uid != geteuid())
        return Entry::Foreign;
    if (S_ISREG(st.st_mode))
        return Entry::RegularFile;
    if (S_ISDIR(st.st_mode))
        return Entry::Folder;
    return Entry::Other;
}

QString withPath(const QString &path, const QString &reason)
{
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), reason);
}

// A regular file of ours, or nothing, may be replaced at `path`.
QString replaceable(const QString &path)
{
    const Entry entry = EntryAt(path);
    if (entry == Entry::Missing || entry == Entry::RegularFile)
        return {};
    if (entry == Entry::Folder)
        return withPath(path, QStringLiteral("to folder, nie plik"));
    return withPath(path, ReasonOfEntry(entry));
}

} // namespace

// Each listed errno maps to a fixed Polish phrase. ENXIO and EWOULDBLOCK read as a non-regular
// file. Any other value carries its number and the C library's text.
QString ReasonOfErrno(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("brak miejsca na dysku");
    case EACCES:
    case EPERM:
        return QStringLiteral("brak uprawnień");
    case EROFS:
        return QStringLiteral("system plików tylko do odczytu");
    case ENOENT:
        return QStringLiteral("nie ma takiego pliku ani folderu");
    case ENOTDIR:
        return QStringLiteral("w ścieżce stoi plik zamiast folderu");
    case EISDIR:
        return QStringLiteral("to folder, nie plik");
    case ELOOP:
        return QStringLiteral("to dowiązanie symboliczne");
    case EIO:
        return QStringLiteral("błąd odczytu lub zapisu dysku");
    case ENAMETOOLONG:
        return QStringLiteral("za długa nazwa pliku");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("za dużo otwartych plików");
    case ENXIO:
    case EWOULDBLOCK:
        return QStringLiteral("to nie jest zwykły plik");
    default:
        return QStringLiteral("błąd systemu plików nr %1 (%2)").arg(error).arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

Entry EntryAt(const QString &path)
{
    struct stat st {};
    // Any lstat failure, not only ENOENT, counts as Missing.
    if (::lstat(native(path).constData(), &st) != 0)
        return Entry::Missing;
    return entryOf(st);
}

QString ReasonOfEntry(Entry entry)
{
    switch (entry) {
    case Entry::Missing:
    case Entry::RegularFile:
        return {};
    case Entry::Folder:
        return QStringLiteral("to folder, nie plik");
    case Entry::Link:
        return QStringLiteral("to dowiązanie symboliczne");
    case Entry::Other:
        return QStringLiteral("to nie jest zwykły plik");
    case Entry::Foreign:
        return QStringLiteral("należy do innego użytkownika");
    }
    // Reached only for a value outside the enumerators.
    return {};
}

QString EnsureFolder(const QString &base, const QString &folder)
{
    const QString top = QDir::cleanPath(base);
    const QString target = QDir::cleanPath(folder);
    // mkpath also succeeds when top exists already. If it fails with errno left at 0, the reason
    // given is the one for EACCES.
    if (!QDir().mkpath(top))
        return withPath(top, ReasonOfErrno(errno ? errno : EACCES));
    // A target outside top gives a relative path beginning with "..". For example, base ~/.cache
    // with folder ~/.cache/a/b gives "a/b", and a folder equal to base gives ".", which the loop
    // skips.
    const QString relative = QDir(top).relativeFilePath(target);
    if (relative.startsWith(QLatin1String("..")) || QDir::isAbsolutePath(relative))
        return withPath(target, QStringLiteral("folder poza folderami programu"));

    QString path = top;
    // Components are created one at a time, 0700, with EEXIST allowed, and each is checked with
    // lstat right away. So a link, a file, another user's folder or any other entry on the way
    // stops the walk before anything is made below it.
    for (const QString &part : relative.split(u'/', Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        path += u'/' + part;
        if (::mkdir(native(path).constData(), 0700) != 0 && errno != EEXIST)
            return withPath(path, ReasonOfErrno(errno));
        const Entry entry = EntryAt(path);
        if (entry != Entry::Folder) {
            if (entry == Entry::RegularFile)
                return withPath(path, QStringLiteral("w miejscu folderu stoi plik"));
            return withPath(path, ReasonOfEntry(entry));
        }
    }
    // Only the last folder is checked for write and search rights, by access against the real
    // user.
    if (::access(native(target).constData(), W_OK | X_OK) != 0)
        return withPath(target, ReasonOfErrno(errno));
    return {};
}

int OpenForReading(const QString &path, QString *reason)
{
    const int fd = retrying([&] {
        // O_NOFOLLOW makes a final link fail instead of being followed. O_NONBLOCK keeps a FIFO
        // from waiting for a writer. O_NOCTTY keeps a terminal from becoming the controlling one.
        return ::open(native(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    });
    if (fd < 0) {
        if (reason)
            *reason = withPath(path, ReasonOfErrno(errno));
        return -1;
    }
    struct stat st {};
    // The kind is taken from the open descriptor, not from the name again, so the entry checked is
    // the entry read. A failing fstat counts as Other.
    const Entry entry = ::fstat(fd, &st) == 0 ? entryOf(st) : Entry::Other;
    if (entry != Entry::RegularFile) {
        const QString why = ReasonOfEntry(entry);
        ::close(fd);
        if (reason)
            *reason = withPath(path, why);
        return -1;
    }
    // Clearing O_NONBLOCK lets callers read the regular file normally. If F_GETFL fails, the
    // descriptor stays non-blocking.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

ReadResult ReadFile(const QString &path, qint64 limit)
{
    ReadResult result;
    // Absence is decided by lstat before any open, so a missing file gives status Missing with an
    // empty reason.
    if (EntryAt(path) == Entry::Missing)
        return result;
    QString reason;
    const int fd = OpenForReading(path, &reason);
    if (fd < 0) {
        result.status = ReadResult::Refused;
        result.reason = reason;
        return result;
    }
    struct stat st {};
    ::fstat(fd, &st);
    result.size = st.st_size;
    // The size decides before any read. For example, with limit 1,000 a 1,500-byte file returns
    // TooLarge with size 1500 and no bytes.
    if (st.st_size > limit) {
        ::close(fd);
        result.status = ReadResult::TooLarge;
        result.reason = withPath(path, QStringLiteral("plik za duży (%1 B, najwyżej %2 B)").arg(st.st_size).arg(limit));
        return result;
    }
    // The file may grow while it is read: never past the limit.
    QByteArray bytes;
    bytes.reserve(qsizetype(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = retrying([&] { return ::read(fd, buffer, sizeof buffer); });
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            result.status = ReadResult::Refused;
            result.reason = withPath(path, ReasonOfErrno(error));
            return result;
        }
        if (got == 0)
            break;
        // Checked chunk by chunk. For example, with limit 1,000, a file that fstat saw at 900
        // bytes but has grown to 1,100 is read as one 1,100-byte chunk; 0 + 1100 > 1000, so the
        // result is TooLarge.
        if (bytes.size() + got > limit) {
            ::close(fd);
            result.status = ReadResult::TooLarge;
            result.reason = withPath(path, QStringLiteral("plik za duży (najwyżej %1 B)").arg(limit));
            return result;
        }
        bytes.append(buffer, got);
    }
    ::close(fd);
    result.status = ReadResult::Read;
    result.bytes = std::move(bytes);
    // The size becomes the count actually read, which can differ from what fstat gave.
    result.size = result.bytes.size();
    return result;
}

std::optional<QString> WriteBeside(const QString &path, const QByteArray &bytes, QString *reason)
{
    // mkostemp fills the six X's with a unique suffix and creates the file exclusively in path's
    // own folder, so the later rename or link stays within one file system.
    QByteArray name = native(path) + ".XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        if (reason)
            *reason = withPath(path, ReasonOfErrno(errno));
        return std::nullopt;
    }
    ::fchmod(fd, 0600);
    bool ok = writeAll(fd, bytes);
    // The first failure wins: write, then fsync, then close. Each errno is saved at once, because
    // the unlink below can change it.
    int error = ok ? 0 : errno;
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        error = errno;
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(name.constData());
        if (reason)
            *reason = withPath(path, ReasonOfErrno(error));
        return std::nullopt;
    }
    return QFile::decodeName(name);
}

QString ReplaceWith(const QString &from, const QString &to)
{
    // When `to` is refused, `from` is deleted anyway, so a failed replacement never leaves the
    // temporary file behind.
    const QString refused = replaceable(to);
    if (!refused.isEmpty()) {
        ::unlink(native(from).constData());
        return refused;
    }
    // rename swaps the entry in one step, so a reader of `to` sees either the old content or the
    // new one. A link at `to` is replaced itself, not followed.
    if (::rename(native(from).constData(), native(to).constData()) != 0) {
        const int error = errno;
        ::unlink(native(from).constData());
        return withPath(to, ReasonOfErrno(error));
    }
    return {};
}

QString WriteFile(const QString &path, const QByteArray &bytes)
{
    // Refused before anything is written, so a link or FIFO costs no disk.
    const QString refused = replaceable(path);
    if (!refused.isEmpty())
        return refused;
    QString reason;
    // ReplaceWith checks `path` again after the write.
    const std::optional<QString> written = WriteBeside(path, bytes, &reason);
    if (!written)
        return reason;
    return ReplaceWith(*written, path);
}

bool Remove(const QString &path)
{
    // Missing counts as success, so removing twice is harmless. A folder is refused. Any other
    // entry, including another user's, is unlinked, and a link is removed without its target.
    const Entry entry = EntryAt(path);
    if (entry == Entry::Missing)
        return true;
    if (entry == Entry::Folder)
        return false;
    return ::unlink(native(path).constData()) == 0;
}

QString CreateNewFile(const QString &path, const QByteArray &bytes, bool *existed)
{
    if (existed)
        *existed = false;
    QString reason;
    const std::optional<QString> written = WriteBeside(path, bytes, &reason);
    if (!written)
        return reason;
    // link() never replaces what stands at the new name, nor follows it.
    const int linked = ::link(native(*written).constData(), native(path).constData());
    // errno is saved right after link, before the unlink below can change it.
    const int error = errno;
    ::unlink(native(*written).constData());
    if (linked == 0)
        return {};
    // Something already at path is not an error: existed is set and that entry is left untouched.
    if (error == EEXIST) {
        if (existed)
            *existed = true;
        return {};
    }
    // Only EPERM and EOPNOTSUPP are taken as a file system without hard links and lead to the
    // fallback; every other error is reported.
    if (error != EPERM && error != EOPNOTSUPP)
        return withPath(path, ReasonOfErrno(error));
    // A file system without hard links: made in place, never over anything.
    const int fd = retrying([&] {
        return ::open(native(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    });
    if (fd < 0) {
        const int openError = errno;
        if (openError != EEXIST)
            return withPath(path, ReasonOfErrno(openError));
        if (existed)
            *existed = true;
        return {};
    }
    // fsync runs only after a complete write. A file that failed part way is removed, so no reader
    // keeps half of it.
    const bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    const int writeError = errno;
    ::close(fd);
    if (!ok) {
        ::unlink(native(path).constData());
        return withPath(path, ReasonOfErrno(writeError));
    }
    return {};
}

QString CheckFolder(const QString &base, const QString &folder)
{
    const QString top = QDir::cleanPath(base);
    const QString target = QDir::cleanPath(folder);
    const QString relative = QDir(top).relativeFilePath(target);
    if (relative.startsWith(QLatin1String("..")) || QDir::isAbsolutePath(relative))
        return withPath(target, QStringLiteral("folder poza folderami programu"));
    QString path = top;
    for (const QString &part : relative.split(u'/', Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        path += u'/' + part;
        const Entry entry = EntryAt(path);
        // The walk ends with success at the first missing component. For example, base ~/.cache
        // and folder ~/.cache/a/b with no a: a is Missing, the empty text is returned and b is
        // never looked at.
        if (entry == Entry::Missing)
            return {};
        if (entry == Entry::RegularFile)
            return withPath(path, QStringLiteral("w miejscu folderu stoi plik"));
        if (entry != Entry::Folder)
            return withPath(path, ReasonOfEntry(entry));
    }
    return {};
}

} // namespace privatefiles

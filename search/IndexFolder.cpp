/*
 * Manages the folder that holds the search index: one folder per database identity under the cache
 * base. Before writing, prepare creates the folder with EnsureFolder, refuses the stub file and
 * any entry that is not a plain file, and sets the modes to 0700 and 0600. Before reading, check
 * walks each path component down from the base. openForWriting opens or creates the index and
 * stamps the format and database identity into it, and hands over to startAgain to overwrite an
 * index that is damaged or belongs to another format or database. compact writes a compacted copy
 * beside the folder and swaps it into place in one rename. Refusal reasons are Polish texts
 * prefixed with the path.
 */
#include <xapian.h> // before Qt

#include "search/IndexFolder.h"

#include "core/PrivateFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace search {

namespace {

// An index whose values for these keys differ is built again (see IsCurrentIndex).
const std::string FormatKey = "folianto-format";
const std::string DatabaseKey = "folianto-database";

// Converts to the file system's bytes for the name, as the POSIX calls below also use.
std::string path(const QString &folder) { return QFile::encodeName(folder).toStdString(); }

using privatefiles::Entry;
using privatefiles::EntryAt;

// A file of this name makes the index's library open an index elsewhere.
const QString StubFile = QStringLiteral("XAPIANDB");

QString withPath(const QString &path, const QString &reason)
{
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), reason);
}

QStringList entriesOf(const QString &folder)
{
    // Hidden and system entries are included, so none of them escapes the checks.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Removes a copy left beside the folder: a folder of ours with files in it
// (a link among them goes as a link). Anything else in its place is left
// alone: false.
bool removeCopy(const QString &copy)
{
    // Nothing there means nothing to remove: true.
    const Entry entry = EntryAt(copy);
    if (entry == Entry::Missing)
        return true;
    if (entry != Entry::Folder)
        return false;
    for (const QString &name : entriesOf(copy)) {
        const QString path = copy + u'/' + name;
        const Entry inside = EntryAt(path);
        // A nested folder or a foreign entry means this is not a copy of ours: false, and the
        // folder stays.
        if (inside == Entry::Folder || inside == Entry::Foreign)
            return false;
        ::unlink(QFile::encodeName(path).constData());
    }
    // rmdir fails if anything is still inside, which gives false.
    return ::rmdir(QFile::encodeName(copy).constData()) == 0;
}

// Ends a copy at a table's boundary when the program is closing.
struct CopyStopped {};
class StoppableCompactor : public Xapian::Compactor {
public:
    explicit StoppableCompactor(const std::function<bool()> &stopped) : m_stopped(stopped) {}
    // Xapian's compactor reports each table through this call, so throwing here ends compact() at
    // a table boundary.
    void set_status(const std::string &, const std::string &) override
    {
        if (m_stopped && m_stopped())
            throw CopyStopped{};
    }

private:
    // Only a reference is held, so the function must outlive the compactor; in compact it is the
    // caller's argument.
    const std::function<bool()> &m_stopped;
};

} // namespace

QString IndexCacheBase() { return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation); }

QString IndexFolderFor(const QString &databaseIdentity)
{
    return QDir(IndexCacheBase()).filePath(QStringLiteral("Norvex/Folianto/index/") + databaseIdentity);
}

bool IsCurrentIndex(const Xapian::Database &index, const QString &databaseIdentity)
{
    // Both values must match; the format is compared as the decimal text of IndexFormat.
    return index.get_metadata(FormatKey) == std::to_string(IndexFormat)
           && index.get_metadata(DatabaseKey) == databaseIdentity.toStdString();
}

// By default the base is the folder's parent. Both paths are cleaned so that relativeFilePath in
// check compares like with like.
IndexFolder::IndexFolder(QString folder, QString databaseIdentity, QString base)
    : m_folder(QDir::cleanPath(folder)), m_identity(std::move(databaseIdentity)),
      m_base(base.isEmpty() ? QFileInfo(m_folder).path() : QDir::cleanPath(base))
{
}

QString IndexFolder::prepare() const
{
    const QString refused = privatefiles::EnsureFolder(m_base, m_folder);
    if (!refused.isEmpty())
        return refused;
    const QString inside = checkEntries(m_folder);
    // The modes are tightened only when nothing inside was refused.
    if (inside.isEmpty())
        makePrivate();
    return inside;
}

QString IndexFolder::check() const
{
    // For example, base /a/b and folder /a/c give "../c": refused.
    const QString relative = QDir(m_base).relativeFilePath(m_folder);
    if (relative.startsWith(QLatin1String("..")))
        return withPath(m_folder, QStringLiteral("folder poza folderami programu"));
    QString path = m_base;
    // Visits /base/p1, then /base/p1/p2, and so on. A missing part means no index yet, which is
    // not an error for reading.
    for (const QString &part : relative.split(u'/', Qt::SkipEmptyParts)) {
        path += u'/' + part;
        const Entry entry = EntryAt(path);
        if (entry == Entry::Missing)
            return {}; // nothing to open yet
        if (entry == Entry::RegularFile)
            return withPath(path, QStringLiteral("w miejscu folderu stoi plik"));
        if (entry != Entry::Folder)
            return withPath(path, privatefiles::ReasonOfEntry(entry));
    }
    return checkEntries(m_folder);
}

QString IndexFolder::checkEntries(const QString &folder) const
{
    for (const QString &name : entriesOf(folder)) {
        const QString path = folder + u'/' + name;
        // Tested by name before type, so even a regular file of that name refuses the folder.
        if (name == StubFile)
            return withPath(path, QStringLiteral("plik odsyła do indeksu w innym miejscu"));
        const Entry entry = EntryAt(path);
        // Missing is allowed because an entry may vanish between the listing and this test.
        if (entry != Entry::RegularFile && entry != Entry::Missing)
            return withPath(path, privatefiles::ReasonOfEntry(entry));
    }
    return {};
}

void IndexFolder::makePrivate() const
{
    // O_NOFOLLOW and O_DIRECTORY make the open fail on a link or on a non-folder, so nothing is
    // changed through them.
    const int folder = ::open(QFile::encodeName(m_folder).constData(),
                              O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return;
    struct stat st {};
    // Changes only what the effective user owns and only when the mode differs. The mask 07777
    // takes in the setuid, setgid and sticky bits, so 0755 or 04700 both become 0700.
    if (::fstat(folder, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 07777) != 0700)
        ::fchmod(folder, 0700);
    for (const QString &name : entriesOf(m_folder)) {
        // openat resolves names against the folder already opened. O_NONBLOCK keeps a FIFO from
        // blocking the open, and fchmod on the descriptor changes exactly the entry that fstat
        // examined.
        const int fd = ::openat(folder, QFile::encodeName(name).constData(),
                                O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 07777) != 0600)
            ::fchmod(fd, 0600);
        ::close(fd);
    }
    ::close(folder);
}

void IndexFolder::stamp(Xapian::WritableDatabase &writer) const
{
    writer.set_metadata(FormatKey, std::to_string(IndexFormat));
    writer.set_metadata(DatabaseKey, m_identity.toStdString());
    // Committed at once, so the stamp is on disk before any document is.
    writer.commit();
}

IndexFolder::Opened IndexFolder::openForWriting(std::unique_ptr<Xapian::WritableDatabase> &writer,
                                                QString *reason) const
{
    // The writer stays empty whenever this returns Busy or Refused.
    writer.reset();
    if (const QString refused = prepare(); !refused.isEmpty()) {
        if (reason)
            *reason = refused;
        return Opened::Refused;
    }
    try {
        writer = std::make_unique<Xapian::WritableDatabase>(path(m_folder), Xapian::DB_CREATE_OR_OPEN);
    } catch (const Xapian::DatabaseLockError &) {
        // Another writer holds the lock: Busy, with no reason set.
        return Opened::Busy;
    } catch (const Xapian::DatabaseError &error) {
        // The lock is taken before anything is read: whatever is damaged
        // here is nobody's open index.
        qWarning("search index in %s cannot be opened (%s); building it again", qPrintable(m_folder),
                 error.get_description().c_str());
        return startAgain(writer, reason);
    }
    makePrivate();
    // Empty and unstamped means it was just created. An empty index that is stamped still goes
    // through IsCurrentIndex.
    if (writer->get_doccount() == 0 && writer->get_metadata(FormatKey).empty()) {
        stamp(*writer); // new
        return Opened::Ready;
    }
    if (!IsCurrentIndex(*writer, m_identity)) {
        qWarning("search index in %s is of another format or database; building it again", qPrintable(m_folder));
        return startAgain(writer, reason);
    }
    return Opened::Ready;
}

IndexFolder::Opened IndexFolder::startAgain(std::unique_ptr<Xapian::WritableDatabase> &writer,
                                            QString *reason) const
{
    writer.reset();
    if (const QString refused = prepare(); !refused.isEmpty()) {
        if (reason)
            *reason = refused;
        return Opened::Refused;
    }
    try {
        // Discards whatever the folder held. Errors other than the lock error reach the caller.
        writer = std::make_unique<Xapian::WritableDatabase>(path(m_folder), Xapian::DB_CREATE_OR_OVERWRITE);
    } catch (const Xapian::DatabaseLockError &) {
        return Opened::Busy;
    }
    stamp(*writer);
    makePrivate();
    return Opened::Ready;
}

bool IndexFolder::compact(std::unique_ptr<Xapian::WritableDatabase> &writer,
                          const std::function<bool()> &stopped) const
{
    // The compactor reads through a separate Database, so everything written must be committed
    // first.
    writer->commit();
    const QString copy = m_folder + QStringLiteral(".compact");
    if (!removeCopy(copy)) {
        qWarning("search index: %s is not a copy of the index; the index is not written again compactly",
                 qPrintable(copy));
        return false;
    }
    try {
        StoppableCompactor compactor(stopped);
        // Document ids are kept as they are; block size 0 keeps the default.
        Xapian::Database(path(m_folder)).compact(path(copy), Xapian::DBCOMPACT_NO_RENUMBER, 0, compactor);
    } catch (const CopyStopped &) {
        removeCopy(copy);
        return false;
    }
    // In one step: whoever opens the folder finds one index or the other,
    // never none. The lock stays with the old one until the writer closes.
    const QByteArray from = QFile::encodeName(m_folder), to = QFile::encodeName(copy);
    // RENAME_EXCHANGE swaps the two names, so afterwards the old index sits under the copy's name.
    if (renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) != 0) {
        qWarning("search index: the compact copy of %s cannot take its place: %s", qPrintable(m_folder),
                 std::strerror(errno));
        removeCopy(copy);
        return false;
    }
    // The writer still holds the old index, now under the copy's name, so it is closed before that
    // copy is removed.
    writer.reset();
    removeCopy(copy);
    makePrivate();
    return true;
}

std::unique_ptr<Xapian::Database> IndexFolder::openForReading(QString *reason) const
{
    if (const QString refused = check(); !refused.isEmpty()) {
        if (reason)
            *reason = refused;
        return nullptr;
    }
    // After a clean check the folder may not exist yet: no index and no reason.
    if (EntryAt(m_folder) != Entry::Folder)
        return nullptr;
    try {
        auto reader = std::make_unique<Xapian::Database>(path(m_folder));
        // A stale format or identity gives null with no reason; the next writing pass builds the
        // index again.
        if (!IsCurrentIndex(*reader, m_identity))
            return nullptr;
        return reader;
    } catch (const Xapian::Error &) {
        return nullptr;
    }
}

} // namespace search

/*
 * Keeps the recovery pair for one database and user in one of nine numbered slots of the recovery
 * folder. claim hashes the database and user into slot names, passes over slots that hold foreign
 * entries or another owner's description, and takes the first one whose lock file it can flock.
 * That open descriptor, kept until release, is what isClaimed reports. write, remove and moveToOld
 * act only on a claimed slot, so claim must come first. In a folder that can only be read, find
 * and exists still see an earlier copy, but these three do nothing.
 */
#include "app/RecoveryFiles.h"

#include "core/PrivateFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <fcntl.h>
#include <limits>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using privatefiles::Entry;

namespace {

// At most nine programs of one user on one database keep copies at once; a tenth finds no slot.
constexpr int Slots = 9;
// parseDescription treats any description whose "format" is not exactly this value as damaged.
constexpr int FormatVersion = 1;

// Paths go to the POSIX calls in the local file-name encoding that QFile uses.
QByteArray native(const QString &path) { return QFile::encodeName(path); }

// The user name comes from the command line: it names no file itself.
QString slotBase(const QString &database, const QString &user, int slot)
{
    // Slot names depend only on the SHA-1 of the database and user joined by a newline, so the
    // same pair always maps to the same nine names. Slot 1 is the bare hex digest and slot 3 is
    // "<hex>-3", each followed by .rtf, .json and .lock.
    const QByteArray digest = QCryptographicHash::hash((database + u'\n' + user).toUtf8(), QCryptographicHash::Sha1);
    const QString base = QString::fromLatin1(digest.toHex());
    return slot == 1 ? base : base + u'-' + QString::number(slot);
}

// Leaves out the "written" key, so description() stays equal across writes of the same content;
// write adds the time itself. The fingerprint is stored as base64 text because JSON holds no raw
// bytes.
QJsonObject descriptionObject(const RecoveryRecord &r)
{
    QJsonArray list;
    for (const KeyedEntry &e : r.entries)
        list.append(QJsonObject{{"title", e.title}, {"key", e.key}});
    QJsonObject fields;
    for (auto it = r.fields.cbegin(); it != r.fields.cend(); ++it)
        fields.insert(it.key(), it.value());
    return QJsonObject{
        {"format", FormatVersion},
        {"database", r.database},
        {"connection", r.connection},
        {"user", r.user},
        {"schema", QJsonObject{{"key", r.schemaKey},
                               {"title", r.schemaTitle},
                               {"fingerprint", QString::fromLatin1(r.listFingerprint.toBase64())}}},
        {"list", list},
        {"editable", r.editable},
        {"fields", fields},
    };
}

// Fills only what the description carries; find sets the database and user from the claimed slot.
// Missing keys give empty texts, except "editable", which defaults to true. A time that does not
// parse leaves the file's modification time in place.
void readDescription(const QJsonObject &o, RecoveryRecord &r)
{
    const QJsonObject schema = o.value("schema").toObject();
    r.schemaKey = schema.value("key").toString();
    r.schemaTitle = schema.value("title").toString();
    r.listFingerprint = QByteArray::fromBase64(schema.value("fingerprint").toString().toLatin1());
    for (const QJsonValue &v : o.value("list").toArray())
        r.entries.append({v.toObject().value("title").toString(), v.toObject().value("key").toString()});
    r.editable = o.value("editable").toBool(true);
    const QJsonObject fields = o.value("fields").toObject();
    for (auto it = fields.begin(); it != fields.end(); ++it)
        r.fields.insert(it.key(), it.value().toString());
    r.connection = o.value("connection").toString();
    const QDateTime written = QDateTime::fromString(o.value("written").toString(), Qt::ISODate);
    if (written.isValid())
        r.written = written;
}

// What a description says of whose it is.
enum class Owner { Ours, Another, Unknown };

// What parseDescription makes of one description: the object when the format is right, whose it
// is, and a reason when it cannot be used.
struct Parsed {
    QJsonObject object;
    Owner owner = Owner::Unknown;
    QString problem; // why it cannot be used, when it cannot
};

Parsed parseDescription(const QByteArray &bytes, const QString &database, const QString &user)
{
    Parsed parsed;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // Bad JSON, a value that is not an object, or another format version leaves the owner Unknown
    // and gives a problem text.
    if (error.error != QJsonParseError::NoError || !document.isObject()
        || document.object().value("format").toInt(-1) != FormatVersion) {
        parsed.problem = QStringLiteral("opis kopii jest uszkodzony");
        return parsed;
    }
    parsed.object = document.object();
    const QString named = parsed.object.value("database").toString();
    const QString namedUser = parsed.object.value("user").toString();
    // A description that names no database or user belongs to nobody, so find treats it as damaged
    // rather than as another's.
    if (named.isEmpty() || namedUser.isEmpty()) {
        parsed.problem = QStringLiteral("opis kopii nie wskazuje bazy danych ani użytkownika");
        return parsed;
    }
    // Both texts must match exactly; any difference leaves the slot to the one it names.
    parsed.owner = named == database && namedUser == user ? Owner::Ours : Owner::Another;
    return parsed;
}

// A lock held while this program runs; the system lets it go with the
// process, however that ends.
int lockFile(const QString &path)
{
    // O_NOFOLLOW refuses a link, O_NONBLOCK keeps a FIFO from blocking the open, and 0600 applies
    // only when the file is created.
    const int fd = ::open(native(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY,
                          0600);
    if (fd < 0)
        return -1;
    struct stat st {};
    // The entry must be a regular file owned by this effective user, and the exclusive flock must
    // be free at once. A lock held by another running program fails here, and claimSlot then tries
    // the next slot. On success the descriptor stays open as the lock.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// "<folder>/<stem>-<time><suffix>", one not taken yet.
QString freeName(const QString &folder, const QString &stem, const QDateTime &now, const QString &suffix)
{
    const QString stamped = stem + u'-' + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = QDir(folder).filePath(stamped + suffix);
    // The stamp has one-second resolution, so a name already present leads to "-2", then "-3", and
    // so on, until EntryAt reports nothing there.
    for (int n = 2; privatefiles::EntryAt(name) != Entry::Missing; ++n)
        name = QDir(folder).filePath(stamped + u'-' + QString::number(n) + suffix);
    return name;
}

void setModificationTime(const QString &path, const QDateTime &when)
{
    // UTIME_OMIT leaves the access time unchanged; only the modification time is set, in whole
    // seconds, which is what pruneOld compares.
    struct timespec times[2] = {};
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = when.toSecsSinceEpoch();
    ::utimensat(AT_FDCWD, native(path).constData(), times, AT_SYMLINK_NOFOLLOW);
}

} // namespace

QByteArray RecoveryRecord::description() const
{
    return QJsonDocument(descriptionObject(*this)).toJson(QJsonDocument::Compact);
}

RecoveryFiles::RecoveryFiles(const QString &base, const QString &folder) : m_baseFolder(base), m_folder(folder) {}

// Closing the descriptor drops the flock and frees the slot for another program.
RecoveryFiles::~RecoveryFiles() { release(); }

void RecoveryFiles::release()
{
    if (m_lock >= 0)
        ::close(m_lock);
    m_lock = -1;
    // Clearing m_base also makes canRead false, so no slot file is addressed again until the next
    // claim.
    m_base.clear();
}

QString RecoveryFiles::slotFile(const QString &slotBase, const char *suffix) const
{
    return QDir(m_folder).filePath(slotBase + QLatin1String(suffix));
}

QString RecoveryFiles::claim(const QString &database, const QString &user)
{
    // Kept so that write can report why no slot was claimed.
    m_problem = claimSlot(database, user);
    return m_problem;
}

QString RecoveryFiles::claimSlot(const QString &database, const QString &user)
{
    // Any slot held from an earlier claim is let go first, so the object holds at most one lock.
    release();
    m_skipped.clear();
    m_database = database;
    m_user = user;
    const QString folderProblem = privatefiles::EnsureFolder(m_baseFolder, m_folder);
    const bool writable = folderProblem.isEmpty();
    // A folder that can only be read still gives back what it holds.
    if (!writable && privatefiles::EntryAt(m_folder) != Entry::Folder)
        return folderProblem;

    QString refused;
    for (int slot = 1; slot <= Slots; ++slot) {
        const QString base = slotBase(database, user, slot);
        bool usable = true;
        // A slot is unusable when any of its three names is something other than a regular file,
        // such as a link or a folder; only the first such entry is reported.
        for (const char *suffix : {".rtf", ".json", ".lock"}) {
            const Entry entry = privatefiles::EntryAt(slotFile(base, suffix));
            if (entry != Entry::Missing && entry != Entry::RegularFile) {
                usable = false;
                if (refused.isEmpty())
                    refused = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(slotFile(base, suffix)),
                                                           privatefiles::ReasonOfEntry(entry));
            }
        }
        if (!usable)
            continue;
        // Left for the database and user it names.
        const privatefiles::ReadResult description = privatefiles::ReadFile(slotFile(base, ".json"), DescriptionLimitBytes);
        // A description that cannot be read or parsed does not stop the claim; only one that names
        // another database or user does.
        if (description.status == privatefiles::ReadResult::Read
            && parseDescription(description.bytes, database, user).owner == Owner::Another)
            continue;
        if (!writable) {
            // In a read-only run, the first slot with a document becomes m_base without a lock, so
            // canRead is true while isClaimed is false. The loop then ends and returns the
            // folder's problem.
            if (privatefiles::EntryAt(slotFile(base, ".rtf")) == Entry::RegularFile) {
                m_base = base;
                break;
            }
            continue;
        }
        const int lock = lockFile(slotFile(base, ".lock"));
        // The file is locked by a running program or refused by lockFile's checks, so the next
        // slot is tried.
        if (lock < 0)
            continue;
        m_lock = lock;
        m_base = base;
        // Foreign entries in earlier slots are reported through skipped() only when a slot was
        // still found; otherwise they become the returned reason.
        m_skipped = refused;
        // What a write cut short left beside the pair.
        const QStringList leftovers = QDir(m_folder).entryList({base + QLatin1String(".rtf.*"), base + QLatin1String(".json.*")},
                                                               QDir::Files | QDir::Hidden | QDir::System);
        // Names such as "<base>.rtf.<anything>" are removed only once this program holds the
        // slot's lock, so no other running program can be writing them.
        for (const QString &name : leftovers)
            privatefiles::Remove(QDir(m_folder).filePath(name));
        return {};
    }
    // A copy may have been found, but no copy can be kept this run.
    if (!writable)
        return folderProblem;
    // Nothing foreign was seen, so each of the nine slots is locked by a running program.
    return refused.isEmpty() ? QStringLiteral("%1: wszystkie miejsca na kopie zajmują inne uruchomione programy")
                                   .arg(QDir::toNativeSeparators(m_folder))
                             : refused;
}

QString RecoveryFiles::documentFile() const { return slotFile(m_base, ".rtf"); }

QString RecoveryFiles::descriptionFile() const { return slotFile(m_base, ".json"); }

QString RecoveryFiles::oldFolder() const { return QDir(m_folder).filePath(QStringLiteral("stare")); }

QString RecoveryFiles::damagedFolder() const { return QDir(m_folder).filePath(QStringLiteral("uszkodzone")); }

// Both new files are written whole beside the pair before either takes its
// place: the earlier pair stays until the new one is complete.
QString RecoveryFiles::write(const RecoveryRecord &record) const
{
    // Without a lock nothing is written, and the reason from claim is returned when there is one.
    if (!isClaimed())
        return m_problem.isEmpty() ? QStringLiteral("nie wybrano miejsca na kopię") : m_problem;
    QJsonObject description = descriptionObject(record);
    // The time keeps its own UTC offset, so the ISO text records it; readDescription parses it
    // back.
    description.insert("written", record.written.toOffsetFromUtc(record.written.offsetFromUtc()).toString(Qt::ISODate));
    QString reason;
    // WriteBeside returns the temporary file's name. If the second write or the document's replace
    // fails, the other temporary file is removed before the reason is returned.
    const std::optional<QString> document = privatefiles::WriteBeside(documentFile(), record.rtf, &reason);
    if (!document)
        return reason;
    const std::optional<QString> json
        = privatefiles::WriteBeside(descriptionFile(), QJsonDocument(description).toJson(), &reason);
    if (!json) {
        privatefiles::Remove(*document);
        return reason;
    }
    // The document takes its place first, and only then does the description follow.
    reason = privatefiles::ReplaceWith(*document, documentFile());
    if (!reason.isEmpty()) {
        privatefiles::Remove(*json);
        return reason;
    }
    return privatefiles::ReplaceWith(*json, descriptionFile());
}

std::optional<FoundRecovery> RecoveryFiles::find() const
{
    if (!canRead())
        return std::nullopt;
    struct stat st {};
    // lstat makes a link in the document's place count as no document. A missing or empty document
    // removes the slot's files, which does nothing when the slot is only read.
    if (::lstat(native(documentFile()).constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) {
        remove(); // a description without its document, or an empty one
        return std::nullopt;
    }
    FoundRecovery found;
    found.documentSize = st.st_size;
    RecoveryRecord &record = found.record;
    record.database = m_database;
    record.user = m_user;
    // The file's modification time is used until a usable description gives its own "written"
    // time.
    record.written = QDateTime::fromSecsSinceEpoch(st.st_mtime);

    const privatefiles::ReadResult read = privatefiles::ReadFile(descriptionFile(), DescriptionLimitBytes);
    switch (read.status) {
    // Missing and Refused return at once: the document is still offered and nothing is moved.
    case privatefiles::ReadResult::Missing:
        found.descriptionProblem = QStringLiteral("brak opisu kopii");
        return found;
    case privatefiles::ReadResult::Refused:
        found.descriptionProblem = read.reason;
        return found;
    // TooLarge and an unusable parse fall through to moving the description aside.
    case privatefiles::ReadResult::TooLarge:
        found.descriptionProblem = QStringLiteral("opis kopii jest za duży");
        break;
    case privatefiles::ReadResult::Read: {
        const Parsed parsed = parseDescription(read.bytes, m_database, m_user);
        if (parsed.owner == Owner::Ours) {
            readDescription(parsed.object, record);
            return found;
        }
        if (parsed.owner == Owner::Another)
            return std::nullopt; // left for the database and user it names
        found.descriptionProblem = parsed.problem;
        break;
    }
    }
    // Kept aside before the next write takes its place.
    if (isClaimed() && privatefiles::EnsureFolder(m_baseFolder, damagedFolder()).isEmpty()) {
        const QString to = freeName(damagedFolder(), m_base, QDateTime::currentDateTime(), QStringLiteral(".json"));
        if (::rename(native(descriptionFile()).constData(), native(to).constData()) == 0)
            found.movedDescription = to;
    }
    return found;
}

QByteArray RecoveryFiles::ReadDocument(const QString &path, QString *reason)
{
    // No size limit applies here, unlike the description's limit.
    const privatefiles::ReadResult read = privatefiles::ReadFile(path, std::numeric_limits<qint64>::max());
    if (read.status == privatefiles::ReadResult::Read)
        return read.bytes;
    if (reason)
        *reason = read.status == privatefiles::ReadResult::Missing
                      ? QStringLiteral("%1: nie ma takiego pliku").arg(QDir::toNativeSeparators(path))
                      : read.reason;
    return {};
}

bool RecoveryFiles::exists() const { return canRead() && privatefiles::EntryAt(documentFile()) == Entry::RegularFile; }

void RecoveryFiles::remove() const
{
    // A slot that is only read without a lock is never emptied.
    if (!isClaimed())
        return;
    privatefiles::Remove(documentFile());
    privatefiles::Remove(descriptionFile());
}

QString RecoveryFiles::moveToOld(const QDateTime &now) const
{
    if (!isClaimed() || !privatefiles::EnsureFolder(m_baseFolder, oldFolder()).isEmpty())
        return {};
    const QString document = freeName(oldFolder(), m_base, now, QStringLiteral(".rtf"));
    // chopped(4) drops ".rtf", so the description shares the document's stamped name, including
    // any "-2" that freeName added.
    const QString description = document.chopped(4) + QLatin1String(".json");
    QString moved;
    // Each file moves on its own; a missing file or a failed rename is skipped. Only the
    // document's new name is returned, so the result is empty when only the description moved.
    for (const auto &[from, to] : {std::pair{documentFile(), document}, std::pair{descriptionFile(), description}}) {
        if (privatefiles::EntryAt(from) != Entry::RegularFile)
            continue;
        if (::rename(native(from).constData(), native(to).constData()) != 0)
            continue;
        // Kept for DaysKept days from now, not from the last write.
        setModificationTime(to, now);
        if (to == document)
            moved = to;
    }
    return moved;
}

void RecoveryFiles::pruneOld(const QDateTime &now) const
{
    if (privatefiles::EntryAt(oldFolder()) != Entry::Folder)
        return;
    // Files in "stare" whose modification time is more than DaysKept days before now are removed;
    // moveToOld set that time to the moment of the move.
    const qint64 limit = now.addDays(-DaysKept).toSecsSinceEpoch();
    const QDir old(oldFolder());
    for (const QString &name : old.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString path = old.filePath(name);
        struct stat st {};
        if (::lstat(native(path).constData(), &st) == 0 && st.st_mtime < limit)
            privatefiles::Remove(path);
    }
}

#include <xapian.h> // before Qt

#include "search/IndexFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

namespace search {

namespace {

const std::string FormatKey = "folianto-format";
const std::string DatabaseKey = "folianto-database";

std::string path(const QString &folder) { return QFile::encodeName(folder).toStdString(); }

// Something in the folder's place that is not a folder (the index would
// read a file there as a pointer to another index) goes.
void clearWayFor(const QString &folder)
{
    const QFileInfo info(folder);
    if (info.exists() && !info.isDir()) {
        qWarning("search index: %s is not a folder; it is replaced by a new index", qPrintable(folder));
        QFile::remove(folder);
    }
    QDir().mkpath(folder);
}

// Ends a copy at a table's boundary when the program is closing.
struct CopyStopped {};
class StoppableCompactor : public Xapian::Compactor {
public:
    explicit StoppableCompactor(const std::function<bool()> &stopped) : m_stopped(stopped) {}
    void set_status(const std::string &, const std::string &) override
    {
        if (m_stopped && m_stopped())
            throw CopyStopped{};
    }

private:
    const std::function<bool()> &m_stopped;
};

} // namespace

QString IndexFolderFor(const QString &databaseIdentity)
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return QDir(cache).filePath(QStringLiteral("Norvex/Folianto/index/") + databaseIdentity);
}

bool IsCurrentIndex(const Xapian::Database &index, const QString &databaseIdentity)
{
    return index.get_metadata(FormatKey) == std::to_string(IndexFormat)
           && index.get_metadata(DatabaseKey) == databaseIdentity.toStdString();
}

IndexFolder::IndexFolder(QString folder, QString databaseIdentity)
    : m_folder(std::move(folder)), m_identity(std::move(databaseIdentity))
{
}

void IndexFolder::stamp(Xapian::WritableDatabase &writer) const
{
    writer.set_metadata(FormatKey, std::to_string(IndexFormat));
    writer.set_metadata(DatabaseKey, m_identity.toStdString());
    writer.commit();
}

IndexFolder::Opened IndexFolder::openForWriting(std::unique_ptr<Xapian::WritableDatabase> &writer) const
{
    writer.reset();
    clearWayFor(m_folder);
    try {
        writer = std::make_unique<Xapian::WritableDatabase>(path(m_folder), Xapian::DB_CREATE_OR_OPEN);
    } catch (const Xapian::DatabaseLockError &) {
        return Opened::Busy;
    } catch (const Xapian::DatabaseError &error) {
        // The lock is taken before anything is read: whatever is damaged
        // here is nobody's open index.
        qWarning("search index in %s cannot be opened (%s); building it again", qPrintable(m_folder),
                 error.get_description().c_str());
        return startAgain(writer);
    }
    if (writer->get_doccount() == 0 && writer->get_metadata(FormatKey).empty()) {
        stamp(*writer); // new
        return Opened::Ready;
    }
    if (!IsCurrentIndex(*writer, m_identity)) {
        qWarning("search index in %s is of another format or database; building it again", qPrintable(m_folder));
        return startAgain(writer);
    }
    return Opened::Ready;
}

IndexFolder::Opened IndexFolder::startAgain(std::unique_ptr<Xapian::WritableDatabase> &writer) const
{
    writer.reset();
    clearWayFor(m_folder);
    try {
        writer = std::make_unique<Xapian::WritableDatabase>(path(m_folder), Xapian::DB_CREATE_OR_OVERWRITE);
    } catch (const Xapian::DatabaseLockError &) {
        return Opened::Busy;
    }
    stamp(*writer);
    return Opened::Ready;
}

bool IndexFolder::compact(std::unique_ptr<Xapian::WritableDatabase> &writer,
                          const std::function<bool()> &stopped) const
{
    writer->commit();
    const QString copy = m_folder + QStringLiteral(".compact");
    QDir(copy).removeRecursively();
    try {
        StoppableCompactor compactor(stopped);
        Xapian::Database(path(m_folder)).compact(path(copy), Xapian::DBCOMPACT_NO_RENUMBER, 0, compactor);
    } catch (const CopyStopped &) {
        QDir(copy).removeRecursively();
        return false;
    }
    // In one step: whoever opens the folder finds one index or the other,
    // never none. The lock stays with the old one until the writer closes.
    const QByteArray from = QFile::encodeName(m_folder), to = QFile::encodeName(copy);
    if (renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) != 0) {
        qWarning("search index: the compact copy of %s cannot take its place: %s", qPrintable(m_folder),
                 std::strerror(errno));
        QDir(copy).removeRecursively();
        return false;
    }
    writer.reset();
    QDir(copy).removeRecursively();
    return true;
}

std::unique_ptr<Xapian::Database> IndexFolder::openForReading() const
{
    if (!QFileInfo(m_folder).isDir())
        return nullptr;
    try {
        auto reader = std::make_unique<Xapian::Database>(path(m_folder));
        if (!IsCurrentIndex(*reader, m_identity))
            return nullptr;
        return reader;
    } catch (const Xapian::Error &) {
        return nullptr;
    }
}

} // namespace search

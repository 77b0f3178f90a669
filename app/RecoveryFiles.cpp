#include "app/RecoveryFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QSaveFile>

namespace {

constexpr int Slots = 9;
constexpr int FormatVersion = 1;

// The user name comes from the command line: it names no file itself.
QString slotBase(const QString &database, const QString &user, int slot)
{
    const QByteArray digest = QCryptographicHash::hash((database + u'\n' + user).toUtf8(), QCryptographicHash::Sha1);
    const QString base = QString::fromLatin1(digest.toHex());
    return slot == 1 ? base : base + u'-' + QString::number(slot);
}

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

QString saveFile(const QString &name, const QByteArray &content)
{
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        return file.errorString();
    return {};
}

} // namespace

QByteArray RecoveryRecord::description() const
{
    return QJsonDocument(descriptionObject(*this)).toJson(QJsonDocument::Compact);
}

RecoveryFiles::RecoveryFiles(const QString &folder) : m_folder(folder) {}

RecoveryFiles::~RecoveryFiles() = default;

bool RecoveryFiles::claim(const QString &database, const QString &user)
{
    m_lock.reset();
    if (!QDir().mkpath(m_folder))
        return false;
    for (int slot = 1; slot <= Slots; ++slot) {
        const QString base = slotBase(database, user, slot);
        auto lock = std::make_unique<QLockFile>(QDir(m_folder).filePath(base + QLatin1String(".lock")));
        // Held for the whole run: only a program that is gone frees it.
        lock->setStaleLockTime(0);
        if (lock->tryLock(0)) {
            m_database = database;
            m_user = user;
            m_base = base;
            m_lock = std::move(lock);
            return true;
        }
    }
    return false;
}

QString RecoveryFiles::documentFile() const { return QDir(m_folder).filePath(m_base + QLatin1String(".rtf")); }

QString RecoveryFiles::descriptionFile() const { return QDir(m_folder).filePath(m_base + QLatin1String(".json")); }

QString RecoveryFiles::oldFolder() const { return QDir(m_folder).filePath(QStringLiteral("stare")); }

// The document first: a description always has its document, and a
// document whose description is older still comes back.
QString RecoveryFiles::write(const RecoveryRecord &record) const
{
    if (!isClaimed())
        return QStringLiteral("brak miejsca na kopię");
    QJsonObject description = descriptionObject(record);
    description.insert("written", record.written.toOffsetFromUtc(record.written.offsetFromUtc()).toString(Qt::ISODate));
    QString error = saveFile(documentFile(), record.rtf);
    if (error.isEmpty())
        error = saveFile(descriptionFile(), QJsonDocument(description).toJson());
    return error;
}

std::optional<RecoveryRecord> RecoveryFiles::read() const
{
    if (!isClaimed())
        return std::nullopt;
    QFile document(documentFile());
    if (!document.open(QIODevice::ReadOnly))
        return std::nullopt;
    RecoveryRecord record;
    record.rtf = document.readAll();
    record.database = m_database;
    record.user = m_user;
    record.written = QFileInfo(document).lastModified();
    QFile descriptionFile(this->descriptionFile());
    if (descriptionFile.open(QIODevice::ReadOnly)) {
        const QJsonObject o = QJsonDocument::fromJson(descriptionFile.readAll()).object();
        // Another database or user behind the same name: not ours.
        if (!o.isEmpty() && (o.value("database").toString() != m_database || o.value("user").toString() != m_user))
            return std::nullopt;
        readDescription(o, record);
    }
    if (record.rtf.isEmpty())
        return std::nullopt;
    return record;
}

bool RecoveryFiles::exists() const { return isClaimed() && QFileInfo::exists(documentFile()); }

void RecoveryFiles::remove() const
{
    if (!isClaimed())
        return;
    QFile::remove(documentFile());
    QFile::remove(descriptionFile());
}

void RecoveryFiles::moveToOld(const QDateTime &now) const
{
    if (!isClaimed() || !QDir().mkpath(oldFolder()))
        return;
    const QString stamp = now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (const QString &from : {documentFile(), descriptionFile()}) {
        const QFileInfo info(from);
        if (!info.exists())
            continue;
        const QString to = QDir(oldFolder()).filePath(m_base + u'-' + stamp + u'.' + info.suffix());
        QFile::remove(to);
        if (QFile::rename(from, to)) {
            // Kept for DaysKept days from now, not from the last write.
            QFile moved(to);
            if (moved.open(QIODevice::ReadWrite))
                moved.setFileTime(now, QFileDevice::FileModificationTime);
        }
    }
}

void RecoveryFiles::pruneOld(const QDateTime &now) const
{
    const QDir old(oldFolder());
    if (!old.exists())
        return;
    const QDateTime limit = now.addDays(-DaysKept);
    for (const QFileInfo &info : old.entryInfoList(QDir::Files | QDir::Hidden))
        if (info.lastModified() < limit)
            QFile::remove(info.filePath());
}

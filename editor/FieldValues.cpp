/*
 * Holds field values per schema in two maps. m_session holds this run's values, and m_remembered
 * mirrors the JSON file. readFile fills both from the file. setValue changes only the session.
 * remember and forget change m_remembered, then writeFile, and put the old map back if writing
 * throws, so it never differs from the file. A damaged or oversized file is renamed aside by
 * moveAside. When that rename fails, m_keepOff makes every later write refuse.
 */
#include "editor/FieldValues.h"

#include "core/PrivateFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstdio>

namespace {
// ToJson writes this format, and FromJson accepts no other.
constexpr int Format = 1;
} // namespace

std::optional<QString> FieldValues::value(const QString &schemaKey, const QString &fieldKey) const
{
    // A missing schema or field gives nullopt, which differs from an empty string.
    const auto schema = m_session.constFind(schemaKey);
    if (schema == m_session.cend())
        return std::nullopt;
    const auto found = schema->constFind(fieldKey);
    if (found == schema->cend())
        return std::nullopt;
    return *found;
}

void FieldValues::setValue(const QString &schemaKey, const QString &fieldKey, const QString &value)
{
    // operator[] creates the schema's entry when it has none.
    m_session[schemaKey].insert(fieldKey, value);
}

FieldValues::FileState FieldValues::readFile(const QString &path, const QString &base)
{
    // All state is reset first, so a refused or damaged file leaves no values from an earlier
    // read.
    m_path = path;
    const QString folder = QFileInfo(path).absolutePath();
    // For example, path /data/db/values.json with no base gives folder /data/db and base /data.
    m_base = base.isEmpty() ? QFileInfo(folder).absolutePath() : base;
    m_note.clear();
    m_keepOff = false;
    m_remembered.clear();
    m_session.clear();
    const privatefiles::Entry folderEntry = privatefiles::EntryAt(folder);
    // A missing folder is accepted, since writeFile creates it; any other entry except a folder is
    // refused.
    if (folderEntry != privatefiles::Entry::Missing && folderEntry != privatefiles::Entry::Folder) {
        m_note = QStringLiteral("Wartości pól nie zostaną zapamiętane: %1: %2")
                     .arg(QDir::toNativeSeparators(folder),
                          folderEntry == privatefiles::Entry::RegularFile ? QStringLiteral("w miejscu folderu stoi plik")
                                                                          : privatefiles::ReasonOfEntry(folderEntry));
        return FileState::Refused;
    }
    const privatefiles::ReadResult read = privatefiles::ReadFile(path, FileLimitBytes);
    switch (read.status) {
    case privatefiles::ReadResult::Missing:
        // A missing file is not an error and leaves no note.
        return FileState::Absent;
    case privatefiles::ReadResult::Refused:
        m_note = QStringLiteral("Nie odczytano zapamiętanych wartości pól: %1").arg(read.reason);
        return FileState::Refused;
    case privatefiles::ReadResult::TooLarge:
        // Adding half a megabyte rounds to the nearest megabyte: 15.6 MB shows as 16.
        moveAside(QStringLiteral("był za duży (%1 MB, najwyżej %2 MB)")
                      .arg((read.size + 512 * 1024) / (1024 * 1024))
                      .arg(FileLimitBytes / (1024 * 1024)));
        return FileState::TooLarge;
    case privatefiles::ReadResult::Read:
        break;
    }
    const std::optional<QHash<QString, Values>> values = FromJson(read.bytes);
    // Anything FromJson rejects counts as damaged and is moved aside.
    if (!values) {
        moveAside(QStringLiteral("był uszkodzony"));
        return FileState::Damaged;
    }
    // Both maps start from the file, so the session shows the remembered values.
    m_remembered = *values;
    m_session = *values;
    return FileState::Read;
}

// Into "uszkodzone" beside it, named with the time, before anything is
// written in its place.
void FieldValues::moveAside(const QString &why)
{
    const QFileInfo file(m_path);
    const QString aside = QDir(file.absolutePath()).filePath(QStringLiteral("uszkodzone"));
    // EnsureFolder returns an empty string on success, otherwise the reason it failed.
    QString problem = privatefiles::EnsureFolder(m_base, aside);
    if (problem.isEmpty()) {
        const QString stamped = file.completeBaseName() + u'-'
                                + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        QString to = QDir(aside).filePath(stamped + QLatin1String(".json"));
        // If the timestamped name is taken, -2, -3 and so on are appended until no entry has that
        // name.
        for (int n = 2; privatefiles::EntryAt(to) != privatefiles::Entry::Missing; ++n)
            to = QDir(aside).filePath(stamped + u'-' + QString::number(n) + QLatin1String(".json"));
        // The file is renamed, not copied, so its content stays whole in the new place; on failure
        // the reason comes from errno.
        if (::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(to).constData()) == 0) {
            m_note = QStringLiteral("Plik zapamiętanych wartości pól %1: przeniesiono go do „%2”.")
                         .arg(why, QDir::toNativeSeparators(to));
            return;
        }
        problem = privatefiles::ReasonOfErrno(errno);
    }
    // Writes are blocked for the rest of the run, so a file that could not be moved is never
    // overwritten.
    m_keepOff = true;
    m_note = QStringLiteral("Plik zapamiętanych wartości pól „%1” %2 i nie można go przenieść (%3): "
                            "wartości nie zostaną w nim zapamiętane.")
                 .arg(QDir::toNativeSeparators(m_path), why, problem);
}

void FieldValues::remember(const QString &schemaKey)
{
    Values kept;
    const Values values = m_session.value(schemaKey);
    // Empty values are dropped. A schema with only empty values is removed from the file instead
    // of being stored empty.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (!it.value().isEmpty())
            kept.insert(it.key(), it.value());
    // The copy is restored if writing throws, so m_remembered keeps matching the file.
    const QHash<QString, Values> before = m_remembered;
    if (kept.isEmpty())
        m_remembered.remove(schemaKey);
    else
        m_remembered.insert(schemaKey, kept);
    try {
        writeFile();
    } catch (...) {
        m_remembered = before;
        throw;
    }
}

void FieldValues::forget(const QString &schemaKey, const QStringList &fieldKeys)
{
    // The session values are emptied even when nothing about the schema is remembered; in that
    // case the file is not written.
    for (const QString &key : fieldKeys)
        setValue(schemaKey, key, QString());
    if (!m_remembered.contains(schemaKey))
        return;
    const QHash<QString, Values> before = m_remembered;
    m_remembered.remove(schemaKey);
    try {
        writeFile();
    } catch (...) {
        m_remembered = before;
        throw;
    }
}

void FieldValues::writeFile() const
{
    auto failed = [this](const QString &reason) {
        return FieldValuesError(QStringLiteral("Nie można zapisać wartości pól do pliku „%1”.\n%2")
                                    .arg(QDir::toNativeSeparators(m_path), reason));
    };
    // The checks run in order: no path, a blocked file, the folders from base down, and only then
    // the write.
    if (m_path.isEmpty())
        throw FieldValuesError(QStringLiteral("Nie ma gdzie zapamiętać wartości pól: nie ustalono bazy danych."));
    if (m_keepOff)
        throw failed(QStringLiteral("Plik jest uszkodzony i zostaje, jak jest."));
    const QString problem = privatefiles::EnsureFolder(m_base, QFileInfo(m_path).absolutePath());
    if (!problem.isEmpty())
        throw failed(problem);
    // The earlier file stays whole until the new one is.
    const QString failure = privatefiles::WriteFile(m_path, ToJson(m_remembered));
    if (!failure.isEmpty())
        throw failed(failure);
}

QByteArray FieldValues::ToJson(const QHash<QString, Values> &schemas)
{
    QJsonObject all;
    for (auto schema = schemas.cbegin(); schema != schemas.cend(); ++schema) {
        QJsonObject values;
        for (auto it = schema->cbegin(); it != schema->cend(); ++it)
            values.insert(it.key(), it.value());
        all.insert(schema.key(), values);
    }
    QJsonObject root;
    root.insert(QStringLiteral("format"), Format);
    root.insert(QStringLiteral("schemas"), all);
    // Indented output keeps the file readable by hand.
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::optional<QHash<QString, FieldValues::Values>> FieldValues::FromJson(const QByteArray &json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    // toInt(-1) makes a missing or non-numeric format fail the check.
    if (root.value(QStringLiteral("format")).toInt(-1) != Format || !root.value(QStringLiteral("schemas")).isObject())
        return std::nullopt;
    QHash<QString, Values> schemas;
    const QJsonObject all = root.value(QStringLiteral("schemas")).toObject();
    for (auto schema = all.constBegin(); schema != all.constEnd(); ++schema) {
        // Reading is all or nothing: one non-object schema or one non-string value rejects the
        // whole file.
        if (!schema.value().isObject())
            return std::nullopt;
        Values values;
        const QJsonObject fields = schema.value().toObject();
        for (auto it = fields.constBegin(); it != fields.constEnd(); ++it) {
            if (!it.value().isString())
                return std::nullopt;
            values.insert(it.key(), it.value().toString());
        }
        schemas.insert(schema.key(), values);
    }
    return schemas;
}

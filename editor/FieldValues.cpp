#include "editor/FieldValues.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {
constexpr int Format = 1;
} // namespace

std::optional<QString> FieldValues::value(const QString &schemaKey, const QString &fieldKey) const
{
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
    m_session[schemaKey].insert(fieldKey, value);
}

FieldValues::FileState FieldValues::readFile(const QString &path)
{
    m_path = path;
    m_remembered.clear();
    m_session.clear();
    QFile file(path);
    if (!file.exists())
        return FileState::Absent;
    if (!file.open(QIODevice::ReadOnly))
        return FileState::Damaged;
    const std::optional<QHash<QString, Values>> read = FromJson(file.readAll());
    if (!read || file.error() != QFileDevice::NoError)
        return FileState::Damaged;
    m_remembered = *read;
    m_session = *read;
    return FileState::Read;
}

void FieldValues::remember(const QString &schemaKey)
{
    Values kept;
    const Values values = m_session.value(schemaKey);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (!it.value().isEmpty())
            kept.insert(it.key(), it.value());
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
    if (m_path.isEmpty())
        throw FieldValuesError(QStringLiteral("Nie ma gdzie zapamiętać wartości pól: nie ustalono bazy danych."));
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath()))
        throw failed(QStringLiteral("Nie można utworzyć folderu."));
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        throw failed(file.errorString());
    const QByteArray json = ToJson(m_remembered);
    if (file.write(json) != json.size() || !file.commit())
        throw failed(file.errorString()); // the earlier file stays as it was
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
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::optional<QHash<QString, FieldValues::Values>> FieldValues::FromJson(const QByteArray &json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    if (root.value(QStringLiteral("format")).toInt(-1) != Format || !root.value(QStringLiteral("schemas")).isObject())
        return std::nullopt;
    QHash<QString, Values> schemas;
    const QJsonObject all = root.value(QStringLiteral("schemas")).toObject();
    for (auto schema = all.constBegin(); schema != all.constEnd(); ++schema) {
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

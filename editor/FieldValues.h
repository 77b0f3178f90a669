#pragma once
// The values typed into fields, per schema (the schema the document was
// composed from; an empty key for a list that came from no schema), keyed by
// the field's key (fields::FieldKey). They last while the program runs; the
// ones the user asks to remember are kept in a small JSON file of his own
// (one per database) and come back at the next start. Nothing here goes to
// the shared database.
//
// The file:
//   {"format": 1, "schemas": {"<schema key>": {"<field key>": "<value>", ...}, ...}}

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

// A values file that could not be written; text() is what the user is shown.
class FieldValuesError : public std::runtime_error {
public:
    explicit FieldValuesError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }

private:
    QString m_text;
};

class FieldValues {
public:
    using Values = QMap<QString, QString>; // field key -> value

    // The value the user gave the field in this schema's documents; none
    // when he has given none (an empty value is one he emptied).
    std::optional<QString> value(const QString &schemaKey, const QString &fieldKey) const;
    void setValue(const QString &schemaKey, const QString &fieldKey, const QString &value);
    Values valuesOf(const QString &schemaKey) const { return m_session.value(schemaKey); }

    enum class FileState { Absent, Read, Damaged };
    // Reads the remembered values from path, which later calls write. They
    // become this run's values; a file that is missing, unreadable or not
    // in the form above is ignored and the run starts without values.
    FileState readFile(const QString &path);
    QString filePath() const { return m_path; }

    // Keeps the schema's present values (the empty ones left out) in the
    // file for the next run. Throws FieldValuesError when it cannot.
    void remember(const QString &schemaKey);
    // Empties the schema's values for these fields, and takes the schema
    // out of the file when it is remembered there. Throws FieldValuesError
    // when the file cannot be written.
    void forget(const QString &schemaKey, const QStringList &fieldKeys);

    // The file's text for these schemas, and the schemas read from such a
    // text; nothing when it is not in that form.
    static QByteArray ToJson(const QHash<QString, Values> &schemas);
    static std::optional<QHash<QString, Values>> FromJson(const QByteArray &json);

private:
    void writeFile() const;

    QString m_path;
    QHash<QString, Values> m_session;    // this run's values
    QHash<QString, Values> m_remembered; // what the file holds
};

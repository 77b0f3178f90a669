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
//
// The file and its folder are the user's own: a link, FIFO, device or
// another user's entry in their place is refused (never read through,
// never written through), and a file that is damaged or larger than
// FileLimitBytes is moved to "uszkodzone" beside it before anything is
// written, so the other schemas' values in it stay for whoever wants them.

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

    // The most a values file may hold; a larger one is not read.
    static constexpr qint64 FileLimitBytes = 10LL * 1024 * 1024;

    enum class FileState { Absent, Read, Damaged, TooLarge, Refused };
    // Reads the remembered values from path, which later calls write. They
    // become this run's values; a file that is missing, refused, too large
    // or not in the form above is not read and the run starts without
    // values. base is the user's data folder, above the file's folder (its
    // parent when not given): the folders between are checked when written.
    FileState readFile(const QString &path, const QString &base = QString());
    QString filePath() const { return m_path; }
    // What the user is told of the file just read: why it was not read and
    // where a damaged one went. Empty when all was well.
    QString fileNote() const { return m_note; }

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

    void moveAside(const QString &why);

    QString m_path;
    QString m_base;
    QString m_note;
    bool m_keepOff = false; // a damaged file that could not be moved aside stays as it is
    QHash<QString, Values> m_session;    // this run's values
    QHash<QString, Values> m_remembered; // what the file holds
};

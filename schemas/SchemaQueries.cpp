#include "schemas/SchemaQueries.h"

#include "store/Blob.h"
#include "store/Cp1250.h"
#include "store/Tables.h"
#include "store/TextUtils.h"
#include "store/mojeDB.h"

#include <QCryptographicHash>

namespace {

bool isControl(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x20 || u == 0x7F || (u >= 0x80 && u <= 0x9F) || u == QChar::ReplacementCharacter;
}

// The declared width of the snippet key column, in characters (CP1250 has
// one byte for each). It cannot change while a connection lasts, so it is
// asked once per connection, not at every schema chosen.
int snippetKeyWidth()
{
    static quint64 askedOn = 0; // ConnectionSerial() is never 0
    static int width = 0;
    if (askedOn == ConnectionSerial())
        return width;
    QueryPtr q = OpenQuery(QString::fromLatin1(Sql::SnippetKeyColumn));
    width = q->columns().isEmpty() ? 0 : q->columns().first().size;
    askedOn = ConnectionSerial();
    return width;
}

// The schema's key list; a list that cannot be unpacked (damaged, or over
// the blob ceiling) is shown naming the schema and ends the command.
QByteArray storedContent(const Query &q)
{
    try {
        return FieldToText(q.fieldByName(QStringLiteral("schemat")));
    } catch (const StoreError &e) {
        ReportFailure(QStringLiteral("Nie mogę odczytać listy wycinków schematu „%1”.")
                          .arg(FieldText(q.fieldByName(QStringLiteral("tytul"))))
                      + u'\r' + e.text());
        AbortCommand();
    }
}

} // namespace

KeyedEntries AllSchemaEntries()
{
    QueryPtr q = OpenQuery(QString::fromLatin1(Sql::AllSchemas));
    return KeyedEntriesOf(*q, QStringLiteral("tytul"), QStringLiteral("gid"));
}

QStringList SplitSchemaContent(const QByteArray &content)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < content.size(); ++i) {
        const char c = content.at(i);
        if (c != '\r' && c != '\n')
            continue;
        lines << fromCp1250(content.mid(start, i - start));
        if (c == '\r' && i + 1 < content.size() && content.at(i + 1) == '\n')
            ++i;
        start = i + 1;
    }
    if (start < content.size())
        lines << fromCp1250(content.mid(start));
    return lines;
}

bool CanBeSnippetKey(const QString &line, int width)
{
    if (line.isEmpty() || line.size() > width || line.front().isSpace() || line.back().isSpace())
        return false;
    for (const QChar c : line)
        if (isControl(c))
            return false;
    return isCp1250Encodable(line);
}

StoredSchema ReadStoredSchema(const QString &schemaKey)
{
    CommitOnScopeExit commit;
    StoredSchema schema;
    QByteArray content;
    {
        QueryPtr q = OpenQuery(QString::fromLatin1(Sql::SchemaContent), {schemaKey});
        if (q->recordCount() == 0)
            return schema;
        schema.found = true;
        content = storedContent(*q);
    }
    schema.fingerprint = SchemaListFingerprint(content);
    const QStringList lines = SplitSchemaContent(content);
    if (lines.isEmpty())
        return schema;
    const int width = snippetKeyWidth();
    QueryPtr titles = NewQuery();
    for (const QString &key : lines) {
        if (!CanBeSnippetKey(key, width)) {
            ++schema.skipped;
            continue;
        }
        if (!RunQuery(*titles, QString::fromLatin1(Sql::SnippetTitle), {key}))
            AbortCommand();
        if (titles->recordCount() == 0) {
            ++schema.skipped;
            continue;
        }
        schema.entries << KeyedEntry{FieldText(titles->fieldByName(QStringLiteral("tytul"))), key};
    }
    return schema;
}

QByteArray SchemaListFingerprint(const QByteArray &content)
{
    return QCryptographicHash::hash(content, QCryptographicHash::Sha256);
}

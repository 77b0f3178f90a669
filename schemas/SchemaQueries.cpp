/*
 * Turns a schema's stored key list into list entries and searches other schemas' lists for keys.
 * Stored content is split into CP1250 lines; lines that pass CanBeSnippetKey are looked up as
 * snippet keys, either with their texts through the shared content cache or as stamps only, and
 * each key found becomes an entry in stored order. The fingerprint is taken from the raw bytes
 * before any line is dropped, so a later save compares exactly what was read.
 */
#include "schemas/SchemaQueries.h"

#include "store/Cp1250.h"
#include "store/SchemaRows.h"
#include "store/ContentCache.h"
#include "store/SnippetContents.h"
#include "store/SnippetRows.h"
#include "store/mojeDB.h"

#include <QCryptographicHash>
#include <QSet>

namespace {

bool isControl(QChar c)
{
    const char16_t u = c.unicode();
    // C0 controls, DEL, C1 controls and the replacement character all rule a line out.
    return u < 0x20 || u == 0x7F || (u >= 0x80 && u <= 0x9F) || u == QChar::ReplacementCharacter;
}

} // namespace

QStringList SplitSchemaContent(const QByteArray &content)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < content.size(); ++i) {
        const char c = content.at(i);
        if (c != '\r' && c != '\n')
            continue;
        lines << fromCp1250(content.mid(start, i - start));
        // A CR followed by LF is one line end: "a\r\nb" gives a and b, while "a\r\rb" gives a, an
        // empty line and b.
        if (c == '\r' && i + 1 < content.size() && content.at(i + 1) == '\n')
            ++i;
        start = i + 1;
    }
    // Text after the last line end forms a final line; content ending in a line end adds none.
    if (start < content.size())
        lines << fromCp1250(content.mid(start));
    return lines;
}

bool CanBeSnippetKey(const QString &line, int width)
{
    // The width is compared with the length in QChar units.
    if (line.isEmpty() || line.size() > width || line.front().isSpace() || line.back().isSpace())
        return false;
    for (const QChar c : line)
        if (isControl(c))
            return false;
    return isCp1250Encodable(line);
}

StoredSchema ReadStoredSchema(const QString &schemaKey, bool withTexts)
{
    CommitOnScopeExit commit;
    StoredSchema schema;
    const SchemaRow row = ReadSchemaRow(schemaKey);
    // A missing row gives found false, no entries and an empty fingerprint.
    if (!row.found)
        return schema;
    schema.found = true;
    schema.fingerprint = SchemaListFingerprint(row.content);
    const QStringList lines = SplitSchemaContent(row.content);
    // Empty content gives found true with its fingerprint, no entries and no lookup.
    if (lines.isEmpty())
        return schema;
    const int width = SnippetKeyWidth();
    QStringList keys;
    for (const QString &line : lines) {
        // A line that cannot be a key is counted as skipped without reaching the database.
        if (CanBeSnippetKey(line, width))
            keys << line;
        else
            ++schema.skipped;
    }
    if (withTexts) {
        SnippetContents contents(SharedContentCache());
        if (!contents.fetch(keys))
            AbortCommand();
        schema.rows = contents.rows();
    } else {
        std::optional<SnippetRecords> stamps = ReadSnippetRecords(keys, SnippetParts::Stamps);
        if (!stamps)
            AbortCommand();
        schema.rows = std::move(*stamps);
    }
    // Walking the keys rather than the rows keeps the stored order and gives a key listed twice
    // two entries; a key with no row counts as skipped.
    for (const QString &key : std::as_const(keys)) {
        const auto row = schema.rows.constFind(key);
        if (row == schema.rows.constEnd())
            ++schema.skipped;
        else
            schema.entries << KeyedEntry{row->title, key};
    }
    return schema;
}

QByteArray SchemaListFingerprint(const QByteArray &content)
{
    return QCryptographicHash::hash(content, QCryptographicHash::Sha256);
}

QStringList SchemasListingAny(const QStringList &snippetKeys, const QString &exceptKey)
{
    QStringList titles;
    if (snippetKeys.isEmpty())
        return titles;
    // Compared as stored bytes, line by line, without decoding every line
    // of every schema.
    QSet<QByteArray> wanted;
    for (const QString &key : snippetKeys)
        wanted.insert(toCp1250(key));
    VisitOtherSchemaLists(exceptKey, [&](const QString &title, const QByteArray &list) {
        qsizetype start = 0;
        // Running to list.size() inclusive tests a last line with no line end; i > start passes
        // over the empty span between CR and LF.
        for (qsizetype i = 0; i <= list.size(); ++i) {
            if (i < list.size() && list.at(i) != '\r' && list.at(i) != '\n')
                continue;
            if (i > start && wanted.contains(list.mid(start, i - start))) {
                titles << title;
                // One match is enough: the title is added once and the rest of that list is not
                // read.
                return;
            }
            start = i + 1;
        }
    });
    return titles;
}

#include "schemas/SchemaQueries.h"

#include "store/Blob.h"
#include "store/Tables.h"
#include "store/TextUtils.h"
#include "store/mojeDB.h"

#include <QCryptographicHash>

KeyedEntries AllSchemaEntries()
{
    KeyedEntries entries;
    QueryPtr q = OpenQuery(QString::fromLatin1(Sql::AllSchemas));
    for (q->first(); !q->eof(); q->next())
        entries << KeyedEntry{FieldText(q->fieldByName(QStringLiteral("tytul"))),
                              FieldText(q->fieldByName(QStringLiteral("gid")))};
    return entries;
}

QStringList SplitSchemaContent(const QByteArray &content)
{
    QStringList lines;
    QByteArray line;
    for (qsizetype i = 0; i < content.size(); ++i) {
        const char c = content.at(i);
        if (c == '\r' || c == '\n') {
            lines << QString::fromLatin1(line);
            line.clear();
            if (c == '\r' && i + 1 < content.size() && content.at(i + 1) == '\n')
                ++i;
        } else {
            line += c;
        }
    }
    if (!line.isEmpty())
        lines << QString::fromLatin1(line);
    return lines;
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
        content = FieldToText(q->fieldByName(QStringLiteral("schemat")));
    }
    schema.fingerprint = SchemaListFingerprint(content);
    QueryPtr titles = NewQuery();
    for (const QString &key : SplitSchemaContent(content)) {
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

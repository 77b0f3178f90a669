#include "store/SnippetRows.h"

#include "store/Blob.h"
#include "store/Cp1250.h"
#include "store/LibraryChanges.h"
#include "store/SnippetBatch.h"
#include "store/Tables.h"
#include "store/TextUtils.h"
#include "store/mojeDB.h"

namespace {

QString sql(const char *text) { return QString::fromLatin1(text); }

// A change of snippet rows: announced once its unit of work commits.
qint64 changeSnippets(const char *text, const QVariantList &values, const QString &letters = {})
{
    LibraryChanges::noteSnippetsChanged();
    return ChangeRows(sql(text), values, letters);
}

KeyedEntries titledEntries(Query &q) { return KeyedEntriesOf(q, QStringLiteral("tytul"), QStringLiteral("gid")); }

} // namespace

KeyedEntries SnippetEntriesOfList(bool byGroup, const QString &listKey)
{
    CommitOnScopeExit commit;
    return titledEntries(*OpenQuery(Sql::SnippetsOfList(byGroup), {listKey}));
}

QByteArray ReadSnippetText(const QString &snippetKey)
{
    CommitOnScopeExit commit;
    QueryPtr q = OpenQuery(sql(Sql::SnippetContent), {snippetKey});
    if (q->recordCount() == 0)
        return {};
    return FieldToText(q->fieldByName(QStringLiteral("wycinek")));
}

KeyedEntries SnippetsWithTitleLike(const QString &fragment)
{
    // No title holds a character the database cannot store.
    if (!isCp1250Encodable(fragment))
        return {};
    CommitOnScopeExit commit;
    return titledEntries(*OpenQuery(sql(Sql::SnippetTitleSearch), {Sql::TitleSearchPattern(fragment)}));
}

QString SchemaKeyOfSnippet(const QString &snippetKey)
{
    CommitOnScopeExit commit;
    QueryPtr q = OpenQuery(sql(Sql::SnippetSchema), {snippetKey});
    if (q->recordCount() == 0)
        return {};
    return FieldText(q->fieldByName(QStringLiteral("gids")));
}

QStringList SnippetKeysOfList(const QString &listKey)
{
    CommitOnScopeExit commit;
    QStringList keys;
    QueryPtr q = OpenQuery(sql(Sql::SnippetKeysOfList), {listKey});
    for (q->first(); !q->eof(); q->next())
        keys << FieldText(q->fieldByName(QStringLiteral("gid")));
    return keys;
}

bool IsSnippetInGroup(const QString &snippetKey, const QString &groupKey)
{
    CommitOnScopeExit commit;
    QueryPtr q = OpenQuery(sql(Sql::SnippetInGroup), {groupKey, snippetKey});
    return q->recordCount() > 0;
}

QHash<QString, QString> SnippetTitlesOf(const QStringList &keys)
{
    const std::optional<SnippetRecords> rows = ReadSnippetRecords(keys, SnippetParts::Stamps);
    if (!rows)
        AbortCommand();
    QHash<QString, QString> titles;
    titles.reserve(rows->size());
    for (auto it = rows->constBegin(); it != rows->constEnd(); ++it)
        titles.insert(it.key(), it->title);
    return titles;
}

QString SnippetTitleForMessage(const QString &snippetKey)
{
    Query titles;
    try {
        titles.setSql(sql(Sql::SnippetTitle));
        BindValues(titles, {snippetKey});
        titles.open();
    } catch (const StoreError &) {
        return snippetKey;
    }
    return titles.recordCount() > 0 ? FieldText(titles.fieldByName(QStringLiteral("tytul"))) : snippetKey;
}

int SnippetKeyWidth()
{
    // It cannot change while a connection lasts.
    static quint64 askedOn = 0; // ConnectionSerial() is never 0
    static int width = 0;
    if (askedOn == ConnectionSerial())
        return width;
    QueryPtr q = OpenQuery(sql(Sql::SnippetKeyColumn));
    width = q->columns().isEmpty() ? 0 : q->columns().first().size;
    askedOn = ConnectionSerial();
    return width;
}

KeyedEntry InsertSnippet(const QString &title, const QString &listKey, const QByteArray &rtf)
{
    const KeyedEntry entry{title, NewGid() + QStringLiteral("DW")};
    LibraryChanges::noteSnippetsChanged();
    InsertRow(sql(Sql::SnippetsTable), [&](Query &insert) {
        insert.param(QStringLiteral("tytul")).setValue(entry.title);
        insert.param(QStringLiteral("gid")).setValue(entry.key);
        insert.param(QStringLiteral("gids")).setValue(listKey);
        insert.param(QStringLiteral("gidg")).setValue(QStringLiteral(" "));
        BindCompressedText(rtf, insert.param(QStringLiteral("wycinek")));
    });
    return entry;
}

qint64 UpdateSnippetText(const QString &snippetKey, const QByteArray &rtf)
{
    // b: the text goes in compressed.
    return changeSnippets(Sql::UpdateSnippetContent, {rtf, snippetKey}, QStringLiteral("bS"));
}

qint64 RenameSnippet(const QString &snippetKey, const QString &title)
{
    return changeSnippets(Sql::RenameSnippet, {title, snippetKey});
}

qint64 DeleteSnippet(const QString &snippetKey) { return changeSnippets(Sql::DeleteSnippet, {snippetKey}); }

qint64 DeleteSnippetsOfList(const QString &listKey)
{
    return changeSnippets(Sql::DeleteSnippetsOfList, {listKey});
}

qint64 DeleteSnippetsOfSchema(const QString &schemaKey)
{
    return changeSnippets(Sql::DeleteSnippetsOfSchema, {schemaKey});
}

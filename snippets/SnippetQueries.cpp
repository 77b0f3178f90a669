#include "snippets/SnippetQueries.h"

#include "store/Blob.h"
#include "store/Cp1250.h"
#include "store/Tables.h"
#include "store/TextUtils.h"
#include "store/mojeDB.h"

KeyedEntries SelectorEntries(BrowseMode mode)
{
    CommitOnScopeExit commit;
    if (mode == BrowseMode::BySchema)
        return KeyedEntriesOf(*OpenQuery(QString::fromLatin1(Sql::AllSchemas)), QStringLiteral("tytul"),
                              QStringLiteral("gid"));
    KeyedEntries entries;
    QueryPtr q = OpenQuery(QString::fromLatin1(Sql::AllSnippetGroups));
    for (q->first(); !q->eof(); q->next()) {
        // Group keys may have been stored padded; the snippets name them bare.
        entries << KeyedEntry{FieldText(q->fieldByName(QStringLiteral("grupa"))),
                              q->fieldByName(QStringLiteral("gid")).asString().trimmed()};
    }
    return entries;
}

namespace {

// A snippet entry for every row of a query that reads tytul and gid.
KeyedEntries titledEntries(Query &q) { return KeyedEntriesOf(q, QStringLiteral("tytul"), QStringLiteral("gid")); }

} // namespace

KeyedEntries SnippetEntries(BrowseMode mode, const QString &selectorKey)
{
    CommitOnScopeExit commit;
    return titledEntries(*OpenQuery(Sql::SnippetsOfList(mode == BrowseMode::ByGroup), {selectorKey}));
}

QByteArray SnippetText(const QString &snippetKey)
{
    CommitOnScopeExit commit;
    QueryPtr q = OpenQuery(QString::fromLatin1(Sql::SnippetContent), {snippetKey});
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
    return titledEntries(
        *OpenQuery(QString::fromLatin1(Sql::SnippetTitleSearch), {Sql::TitleSearchPattern(fragment)}));
}

QString SchemaKeyOfSnippet(const QString &snippetKey)
{
    CommitOnScopeExit commit;
    QueryPtr q = OpenQuery(QString::fromLatin1(Sql::SnippetSchema), {snippetKey});
    if (q->recordCount() == 0)
        return {};
    return FieldText(q->fieldByName(QStringLiteral("gids")));
}

QStringList SnippetKeysOfList(const QString &selectorKey)
{
    CommitOnScopeExit commit;
    QStringList keys;
    QueryPtr q = OpenQuery(QString::fromLatin1(Sql::SnippetKeysOfList), {selectorKey});
    for (q->first(); !q->eof(); q->next())
        keys << FieldText(q->fieldByName(QStringLiteral("gid")));
    return keys;
}

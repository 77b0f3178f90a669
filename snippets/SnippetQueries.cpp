#include "snippets/SnippetQueries.h"

#include "store/Blob.h"
#include "store/Tables.h"
#include "store/TextUtils.h"
#include "store/mojeDB.h"

KeyedEntries SelectorEntries(BrowseMode mode)
{
    CommitOnScopeExit commit;
    KeyedEntries entries;
    const bool byGroup = mode == BrowseMode::ByGroup;
    QueryPtr q = OpenQuery(QString::fromLatin1(byGroup ? Sql::AllSnippetGroups : Sql::SchemaTitlesForSnippets));
    for (q->first(); !q->eof(); q->next()) {
        if (byGroup) {
            // Group keys may have been stored padded; the snippets name them bare.
            entries << KeyedEntry{FieldText(q->fieldByName(QStringLiteral("grupa"))),
                                  q->fieldByName(QStringLiteral("gid")).asString().trimmed()};
        } else {
            entries << KeyedEntry{FieldText(q->fieldByName(QStringLiteral("tytul"))),
                                  FieldText(q->fieldByName(QStringLiteral("gid")))};
        }
    }
    return entries;
}

KeyedEntries SnippetEntries(BrowseMode mode, const QString &selectorKey)
{
    CommitOnScopeExit commit;
    KeyedEntries entries;
    QueryPtr q = OpenQuery(Sql::SnippetsOfList(mode == BrowseMode::ByGroup), {selectorKey});
    for (q->first(); !q->eof(); q->next())
        entries << KeyedEntry{FieldText(q->fieldByName(QStringLiteral("tytul"))),
                              FieldText(q->fieldByName(QStringLiteral("gid")))};
    return entries;
}

QByteArray SnippetText(const QString &snippetKey)
{
    CommitOnScopeExit commit;
    QueryPtr q = OpenQuery(QString::fromLatin1(Sql::SnippetContent), {snippetKey});
    if (q->recordCount() == 0)
        return {};
    return FieldToText(q->fieldByName(QStringLiteral("wycinek")));
}

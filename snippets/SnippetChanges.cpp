#include "snippets/SnippetChanges.h"

#include "snippets/SnippetText.h"
#include "store/Blob.h"
#include "store/Cp1250.h"
#include "store/Tables.h"
#include "store/TextUtils.h"
#include "store/mojeDB.h"

namespace {

// The failure is what the user is told; a rollback that fails as well (the
// connection is gone) has nothing to add.
void rollBackQuietly()
{
    try {
        RollbackIfActive();
    } catch (const StoreError &) {
    }
}

} // namespace

KeyedEntry InsertSnippet(const QString &name, const QString &selectorKey, const QByteArray &rtf)
{
    const KeyedEntry entry{snippettext::StoredTitle(name), NewGid() + QStringLiteral("DW")};
    try {
        CommitIfActive();
        QueryPtr insert = PrepareInsert(QString::fromLatin1(Sql::SnippetsTable));
        insert->param(QStringLiteral("tytul")).setValue(entry.title);
        insert->param(QStringLiteral("gid")).setValue(entry.key);
        insert->param(QStringLiteral("gids")).setValue(selectorKey);
        insert->param(QStringLiteral("gidg")).setValue(QStringLiteral(" "));
        BindCompressedText(rtf, insert->param(QStringLiteral("wycinek")));
        insert->execute();
        CommitIfActive();
    } catch (const StoreError &) {
        rollBackQuietly();
        throw;
    }
    return entry;
}

KeyedEntries SnippetsWithTitleLike(const QString &fragment)
{
    // No title holds a character the database cannot store.
    if (!isCp1250Encodable(fragment))
        return {};
    CommitOnScopeExit commit;
    KeyedEntries found;
    QueryPtr q = OpenQuery(QString::fromLatin1(Sql::SnippetTitleSearch), {Sql::TitleSearchPattern(fragment)});
    for (q->first(); !q->eof(); q->next())
        found << KeyedEntry{FieldText(q->fieldByName(QStringLiteral("tytul"))),
                            FieldText(q->fieldByName(QStringLiteral("gid")))};
    return found;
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

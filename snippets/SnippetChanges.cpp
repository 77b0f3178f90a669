#include "snippets/SnippetChanges.h"

#include "snippets/SnippetText.h"
#include "store/Blob.h"
#include "store/Tables.h"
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

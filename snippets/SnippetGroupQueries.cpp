#include "snippets/SnippetGroupQueries.h"

#include "store/Tables.h"
#include "store/mojeDB.h"

bool IsSnippetInGroup(const QString &snippetKey, const QString &groupKey)
{
    CommitOnScopeExit commit;
    QueryPtr q = OpenQuery(QString::fromLatin1(Sql::SnippetInGroup), {groupKey, snippetKey});
    return q->recordCount() > 0;
}

bool SetSnippetGroup(const QString &snippetKey, const QString &groupKey)
{
    return ExecStatement(QString::fromLatin1(Sql::AttachSnippetToGroup), {groupKey, snippetKey});
}

bool DetachSnippetFromGroup(const QString &snippetKey)
{
    return ExecStatement(QString::fromLatin1(Sql::DetachSnippet), {snippetKey});
}

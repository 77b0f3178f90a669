/*
 * Answers one membership question with a single query: true when the group's rows hold the snippet
 * at least once, false when they hold none.
 */
#include "snippets/SnippetGroupQueries.h"

#include "store/Tables.h"
#include "store/mojeDB.h"

bool IsSnippetInGroup(const QString &snippetKey, const QString &groupKey)
{
    CommitOnScopeExit commit;
    QueryPtr q = OpenQuery(QString::fromLatin1(Sql::SnippetInGroup), {groupKey, snippetKey});
    return q->recordCount() > 0;
}

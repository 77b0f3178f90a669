#include "store/GroupRows.h"

#include "store/Tables.h"
#include "store/TextUtils.h"
#include "store/mojeDB.h"

namespace {

QString sql(GroupKind kind, const char *snippets, const char *schemas)
{
    return QString::fromLatin1(kind == GroupKind::Snippets ? snippets : schemas);
}

// A change never joins a transaction an earlier read left open: it would
// stay uncommitted, and its rows locked, until some later command commits.
bool execCommitted(const QString &text, const QVariantList &values)
{
    CommitIfActive();
    return ExecStatement(text, values);
}

} // namespace

bool GroupNameTaken(GroupKind kind, const QString &name)
{
    CommitOnScopeExit commit;
    QueryPtr q = OpenQuery(sql(kind, Sql::SnippetGroupByName, Sql::SchemaGroupByName), {name});
    return q->recordCount() > 0;
}

bool InsertGroup(GroupKind kind, const QString &name)
{
    return execCommitted(sql(kind, Sql::InsertSnippetGroup, Sql::InsertSchemaGroup), {NewGid(), name});
}

bool RenameGroup(GroupKind kind, const QString &key, const QString &name)
{
    return execCommitted(sql(kind, Sql::RenameSnippetGroup, Sql::RenameSchemaGroup), {name, key});
}

bool DeleteGroup(GroupKind kind, const QString &key)
{
    if (!execCommitted(sql(kind, Sql::DetachSnippetGroupMembers, Sql::DetachSchemaGroupMembers), {key}))
        return false;
    return ExecStatement(sql(kind, Sql::DeleteSnippetGroup, Sql::DeleteSchemaGroup), {key});
}

bool SetMemberGroup(GroupKind kind, const QString &memberKey, const QString &groupKey)
{
    return execCommitted(sql(kind, Sql::AttachSnippetToGroup, Sql::AttachSchemaToGroup), {groupKey, memberKey});
}

bool DetachMember(GroupKind kind, const QString &memberKey)
{
    return execCommitted(sql(kind, Sql::DetachSnippet, Sql::DetachSchema), {memberKey});
}

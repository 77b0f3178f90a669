#include "store/GroupRows.h"

#include "store/Tables.h"
#include "store/TextUtils.h"
#include "store/mojeDB.h"

namespace {

QString sql(GroupKind kind, const char *snippets, const char *schemas)
{
    return QString::fromLatin1(kind == GroupKind::Snippets ? snippets : schemas);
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
    return ExecStatement(sql(kind, Sql::InsertSnippetGroup, Sql::InsertSchemaGroup), {NewGid(), name});
}

bool RenameGroup(GroupKind kind, const QString &key, const QString &name)
{
    return ExecStatement(sql(kind, Sql::RenameSnippetGroup, Sql::RenameSchemaGroup), {name, key});
}

bool DeleteGroup(GroupKind kind, const QString &key)
{
    if (!ExecStatement(sql(kind, Sql::DetachSnippetGroupMembers, Sql::DetachSchemaGroupMembers), {key}))
        return false;
    return ExecStatement(sql(kind, Sql::DeleteSnippetGroup, Sql::DeleteSchemaGroup), {key});
}

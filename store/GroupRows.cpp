/*
 * Each operation picks the snippet or schema statement text by kind and runs it. Reads run under
 * CommitOnScopeExit, so their transaction ends as the function returns. Changes go through
 * changeShown, which runs them in a UnitOfWork, commits it, and on StoreError reports the failure
 * and returns false. DeleteGroup runs two statements in one unit, so they are stored together or
 * not at all.
 */
#include "store/GroupRows.h"

#include "store/Tables.h"
#include "store/TextUtils.h"
#include "store/UnitOfWork.h"
#include "store/mojeDB.h"

namespace {

// Any kind other than Snippets takes the schema text.
QString sql(GroupKind kind, const char *snippets, const char *schemas)
{
    return QString::fromLatin1(kind == GroupKind::Snippets ? snippets : schemas);
}

// Runs the change in a unit of work committed at once; a failure is shown.
template <class Change>
bool changeShown(Change change)
{
    try {
        UnitOfWork work;
        // A throw here skips work.commit(), so the unit is never committed.
        change();
        work.commit();
        return true;
    } catch (const StoreError &e) {
        ReportFailure(ErrorText(e));
        return false;
    }
}

bool execCommitted(const QString &text, const QVariantList &values)
{
    return changeShown([&] { ChangeRows(text, values); });
}

} // namespace

KeyedEntries GroupEntries(GroupKind kind)
{
    CommitOnScopeExit commit;
    KeyedEntries entries;
    QueryPtr q = OpenQuery(sql(kind, Sql::AllSnippetGroups, Sql::AllSchemaGroups));
    for (q->first(); !q->eof(); q->next()) {
        // Group keys may have been stored padded; their members name them bare.
        entries << KeyedEntry{FieldText(q->fieldByName(QStringLiteral("grupa"))),
                              q->fieldByName(QStringLiteral("gid")).asString().trimmed()};
    }
    return entries;
}

bool GroupNameTaken(GroupKind kind, const QString &name)
{
    CommitOnScopeExit commit;
    QueryPtr q = OpenQuery(sql(kind, Sql::SnippetGroupByName, Sql::SchemaGroupByName), {name});
    // Any number of matching rows above zero counts as taken.
    return q->recordCount() > 0;
}

bool InsertGroup(GroupKind kind, const QString &name)
{
    // The values bind in this order: a fresh key from NewGid, then the name.
    return execCommitted(sql(kind, Sql::InsertSnippetGroup, Sql::InsertSchemaGroup), {NewGid(), name});
}

bool RenameGroup(GroupKind kind, const QString &key, const QString &name)
{
    return execCommitted(sql(kind, Sql::RenameSnippetGroup, Sql::RenameSchemaGroup), {name, key});
}

bool DeleteGroup(GroupKind kind, const QString &key)
{
    // No member may be left naming a group that is gone.
    return changeShown([&] {
        ChangeRows(sql(kind, Sql::DetachSnippetGroupMembers, Sql::DetachSchemaGroupMembers), {key});
        ChangeRows(sql(kind, Sql::DeleteSnippetGroup, Sql::DeleteSchemaGroup), {key});
    });
}

bool SetMemberGroup(GroupKind kind, const QString &memberKey, const QString &groupKey)
{
    // The group key binds first and the member key second, the reverse of the argument order.
    return execCommitted(sql(kind, Sql::AttachSnippetToGroup, Sql::AttachSchemaToGroup), {groupKey, memberKey});
}

bool DetachMember(GroupKind kind, const QString &memberKey)
{
    return execCommitted(sql(kind, Sql::DetachSnippet, Sql::DetachSchema), {memberKey});
}

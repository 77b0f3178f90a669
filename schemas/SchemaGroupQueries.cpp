#include "schemas/SchemaGroupQueries.h"

#include "store/Tables.h"
#include "store/TextUtils.h"
#include "store/mojeDB.h"

namespace {

KeyedEntries entriesOf(Query &q, const char *title, const char *key)
{
    KeyedEntries entries;
    for (q.first(); !q.eof(); q.next())
        entries << KeyedEntry{FieldText(q.fieldByName(QLatin1String(title))), FieldText(q.fieldByName(QLatin1String(key)))};
    return entries;
}

} // namespace

KeyedEntries SchemaGroupEntries()
{
    CommitOnScopeExit commit;
    QueryPtr q = OpenQuery(QString::fromLatin1(Sql::AllSchemaGroups));
    return entriesOf(*q, "grupa", "gid");
}

KeyedEntries SchemaSelectorEntries(const QString &groupKey)
{
    CommitOnScopeExit commit;
    // The key travels as a parameter, never inside the statement's text.
    QueryPtr q = groupKey.isEmpty() ? OpenQuery(QString::fromLatin1(Sql::SchemaTitles))
                                    : OpenQuery(QString::fromLatin1(Sql::SchemaTitlesOfGroup), {groupKey});
    return entriesOf(*q, "tytul", "gid");
}

QString GroupOfSchema(const QString &schemaKey)
{
    CommitOnScopeExit commit;
    QueryPtr q = OpenQuery(QString::fromLatin1(Sql::SchemaGroup), {schemaKey});
    if (q->recordCount() == 0)
        return {};
    // Trailing blanks go, so the single blank of "no group" reads as none.
    return FieldText(q->fieldByName(QStringLiteral("gidg")));
}

bool SetSchemaGroup(const QString &schemaKey, const QString &groupKey)
{
    return ExecStatement(QString::fromLatin1(Sql::AttachSchemaToGroup), {groupKey, schemaKey});
}

bool DetachSchemaFromGroup(const QString &schemaKey)
{
    return ExecStatement(QString::fromLatin1(Sql::DetachSchema), {schemaKey});
}

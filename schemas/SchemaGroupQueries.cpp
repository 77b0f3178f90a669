#include "schemas/SchemaGroupQueries.h"

#include "schemas/SchemaQueries.h"
#include "store/Tables.h"
#include "store/TextUtils.h"
#include "store/mojeDB.h"

KeyedEntries SchemaGroupEntries()
{
    CommitOnScopeExit commit;
    QueryPtr q = OpenQuery(QString::fromLatin1(Sql::AllSchemaGroups));
    return KeyedEntriesOf(*q, QStringLiteral("grupa"), QStringLiteral("gid"));
}

KeyedEntries SchemaSelectorEntries(const QString &groupKey)
{
    CommitOnScopeExit commit;
    if (groupKey.isEmpty())
        return AllSchemaEntries();
    // The key travels as a parameter, never inside the statement's text.
    QueryPtr q = OpenQuery(QString::fromLatin1(Sql::SchemaTitlesOfGroup), {groupKey});
    return KeyedEntriesOf(*q, QStringLiteral("tytul"), QStringLiteral("gid"));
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

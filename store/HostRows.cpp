#include "store/HostRows.h"

#include "store/Blob.h"
#include "store/FbClient.h"
#include "store/Tables.h"
#include "store/UnitOfWork.h"
#include "store/mojeDB.h"

namespace {

QString sql(const char *text) { return QString::fromLatin1(text); }

} // namespace

std::optional<qint32> ReadUserStatus(const QString &userId)
{
    if (userId.size() > UserIdLength)
        return std::nullopt;
    const QueryPtr query = OpenQuery(sql(Sql::UserStatus), {userId});
    // The rows come in dataInit order: the last one is the current status.
    if (query->recordCount() == 0)
        return std::nullopt;
    query->last();
    const Field status = query->fieldByName(QStringLiteral("status"));
    return status.isNull() ? 0 : status.value().toInt();
}

std::optional<QString> ReadSchemaRightsText()
{
    const QueryPtr query = OpenQuery(sql(Sql::SchemaRights));
    if (query->recordCount() == 0)
        return std::nullopt;
    query->first();
    const Field value = query->fieldByName(QStringLiteral("wartosc"));
    QString text = value.asString();
    // A fixed-length (CHAR) column pads the number with blanks, which are no
    // part of it; a VARCHAR value is taken as stored.
    if (value.info().sqlType == SQL_TEXT)
        while (text.endsWith(u' '))
            text.chop(1);
    return text;
}

void WriteSchemaRightsLevel(qint32 level)
{
    UnitOfWork work;
    ChangeRows(sql(Sql::DeleteSchemaRights), {});
    ChangeRows(sql(Sql::InsertSchemaRights), {QString::number(level)});
    work.commit();
}

bool FetchStoredFile(const QString &name, const QString &fileName)
{
    CommitOnScopeExit commit;
    const QueryPtr query = OpenQuery(sql(Sql::StoredFile), {name.toUpper()});
    if (query->recordCount() == 0)
        return false;
    query->first();
    FieldToFile(query->fieldByName(QStringLiteral("podprogram")), fileName);
    return true;
}

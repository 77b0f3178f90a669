#include "app/StartUp.h"

#include "store/ConnectionSettings.h"
#include "store/Tables.h"
#include "store/mojeDB.h"

namespace StartUp {

bool ConnectToDatabase()
{
    return ConnectDatabase(ReadConnectionString(), DatabaseParameterText());
}

std::optional<qint32> ReadUserStatus(const QString &userId)
{
    const QueryPtr query = OpenQuery(QLatin1String(Sql::UserStatus), {userId});
    // The rows come in dataInit order: the last one is the current status.
    if (query->recordCount() == 0)
        return std::nullopt;
    query->last();
    const Field status = query->fieldByName(QStringLiteral("status"));
    return status.isNull() ? 0 : status.value().toInt();
}

void CommitIfActive() { ::CommitIfActive(); }

} // namespace StartUp

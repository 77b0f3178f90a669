#include "app/StartUp.h"

#include "store/ConnectionSettings.h"
#include "store/StoreLimits.h"
#include "store/Tables.h"
#include "store/mojeDB.h"

namespace StartUp {

bool ConnectToDatabase()
{
    SetStoreLimits(ReadStoreLimits());
    return ConnectDatabase(ReadConnectionString(), DatabaseParameterText());
}

QString ConnectionFailureText()
{
    const ConnectionFailure failure = LastConnectionFailure();
    QString text = QStringLiteral("Nie mogę połączyć się z bazą");
    text += QStringLiteral("\n\nBaza: ") + (failure.database.isEmpty() ? QStringLiteral("(nie wskazano)")
                                                                       : failure.database);
    if (!failure.reason.isEmpty())
        text += QStringLiteral("\nPowód: ") + failure.reason;
    return text;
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

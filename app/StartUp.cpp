/*
 * Wrappers that pass the main window's start and close steps on to the store: the connection, its
 * failure text, the user's status, the names and the closing commit.
 */
#include "app/StartUp.h"

#include "store/ConnectionSettings.h"
#include "store/DatabaseIdentity.h"
#include "store/Failure.h"
#include "store/StoreLimits.h"
#include "store/HostRows.h"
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
    // An empty database name shows as "(nie wskazano)", and the reason line is added only when a
    // reason is known.
    text += QStringLiteral("\n\nBaza: ") + (failure.database.isEmpty() ? QStringLiteral("(nie wskazano)")
                                                                       : failure.database);
    if (!failure.reason.isEmpty())
        text += QStringLiteral("\nPowód: ") + failure.reason;
    return text;
}

// The :: reaches the store's function of the same name; without it this call would call itself.
std::optional<qint32> ReadUserStatus(const QString &userId) { return ::ReadUserStatus(userId); }

QString RecoveryDatabaseName()
{
    try {
        return DatabaseIdentity();
    } catch (const StoreError &) {
        return ConnectionString();
    }
}

QString ConnectionName() { return ConnectionString(); }

void CommitIfActive() { ::CommitIfActive(); }

} // namespace StartUp

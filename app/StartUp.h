#pragma once
// The database steps of the program's start and close.

#include <QString>

#include <optional>

namespace StartUp {

// Takes the store's limits from the host's settings and connects to the
// database the settings name, with the host's login. False when that fails
// (nothing shown). An unreadable connection file or a missing client library
// throws.
bool ConnectToDatabase();

// The start-up's message for a failed connection: the fixed first line, then
// the database's name and why, in plain Polish where the reason is known.
QString ConnectionFailureText();

// The user's current status: the status of the row with the latest dataInit;
// nullopt when the user has no row. A database failure is shown and ends the
// step (SilentAbort).
std::optional<qint32> ReadUserStatus(const QString &userId);

// What names the database for the files kept per database: its identity,
// or the connection string when the identity cannot be read.
QString RecoveryDatabaseName();
// The connection string in use.
QString ConnectionName();

// Commits what reads left open in the shared transaction.
void CommitIfActive();

} // namespace StartUp

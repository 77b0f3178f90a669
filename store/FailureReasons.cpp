/*
 * Turns a StoreError's client error codes, operating-system error number and message texts into
 * Polish explanations. IsLockConflict and IsConnectionLost each test for any code from a fixed
 * list. ExplainedText uses both to decide whether a lock-conflict sentence goes before the
 * client's text. ConnectionFailureReason tries its checks in a fixed order and returns the first
 * match, so an error carrying several codes gets the earliest check's reason, or an empty string
 * when none matches.
 */
#include "store/FailureReasons.h"

#include <ibase.h>

#include <cerrno>
#include <initializer_list>

namespace {

// Stops at the first listed code the error carries; an empty list gives false.
bool hasAny(const StoreError &error, std::initializer_list<int> codes)
{
    for (int code : codes)
        if (error.hasCode(code))
            return true;
    return false;
}

// The operation an I/O error names ("open", "read", "lock", ...) comes first
// among the message's texts, the file name second.
bool ioOperationIs(const StoreError &error, const char *operation)
{
    // False when the error is not an I/O error or has no texts; the comparison is exact and
    // case-sensitive.
    return error.hasCode(isc_io_error) && !error.arguments().isEmpty()
           && error.arguments().first() == QLatin1String(operation);
}

// A server reports the system's words instead of an error number; these are
// the words of a Linux server.
bool systemSays(const StoreError &error, const char *words)
{
    // One text containing the words anywhere, ignoring case, is enough.
    for (const QString &text : error.arguments())
        if (text.contains(QLatin1String(words), Qt::CaseInsensitive))
            return true;
    return false;
}

QString fileOpenReason(const StoreError &error)
{
    // The error number is checked before the system's words; a missing file wins over an access
    // problem, and anything else falls to the general sentence.
    if (error.osError() == ENOENT || error.osError() == ENOTDIR || systemSays(error, "No such file"))
        return QStringLiteral("nie ma takiego pliku bazy danych");
    if (error.osError() == EACCES || error.osError() == EPERM || error.osError() == EROFS
        || systemSays(error, "Permission denied") || systemSays(error, "Read-only file system"))
        return QStringLiteral("brak dostępu do pliku bazy danych (uprawnienia pliku lub folderu)");
    return QStringLiteral("nie można otworzyć pliku bazy danych");
}

} // namespace

bool IsLockConflict(const StoreError &error)
{
    return hasAny(error, {isc_lock_timeout, isc_lock_conflict, isc_deadlock, isc_update_conflict,
                          isc_concurrent_transaction});
}

bool IsConnectionLost(const StoreError &error)
{
    return hasAny(error, {isc_network_error, isc_net_read_err, isc_net_write_err, isc_lost_db_connection,
                          isc_conn_lost, isc_att_shutdown, isc_shutdown, isc_bad_db_handle});
}

QString ExplainedText(const StoreError &error)
{
    // A lock code arriving together with any lost-connection code leaves the client's text
    // unchanged; otherwise the sentence and the text are joined by a carriage return.
    if (IsLockConflict(error) && !IsConnectionLost(error))
        return QStringLiteral("Te dane zmienia właśnie inny użytkownik albo program; "
                              "spróbuj ponownie za chwilę.")
               + u'\r' + error.text();
    return error.text();
}

QString ConnectionFailureReason(const StoreError &error)
{
    // A wait the user or the statement timeout ended says so itself.
    if (error.hasCode(isc_cancelled))
        return {};
    if (error.hasCode(isc_login))
        return QStringLiteral("nieprawidłowa nazwa użytkownika lub hasło bazy danych");
    if (hasAny(error, {isc_net_lookup_err, isc_host_unknown}))
        return QStringLiteral("nie można odnaleźć serwera o tej nazwie");
    if (error.hasCode(isc_net_connect_err))
        return QStringLiteral("serwer jest nieosiągalny: nie przyjmuje połączeń "
                              "(wyłączony, zły port albo zapora sieciowa)");
    if (hasAny(error, {isc_connect_reject, isc_net_read_err, isc_net_write_err}))
        return QStringLiteral("serwer nie odpowiada");
    // The lock and read checks come before the general I/O check: codes {isc_io_error} with texts
    // {"lock", path} end here, while {"open", path} with error number ENOENT passes on to
    // fileOpenReason and gives the missing-file reason.
    if (error.hasCode(isc_already_opened) || ioOperationIs(error, "lock"))
        return QStringLiteral("baza jest otwarta przez inny program");
    if (error.hasCode(isc_bad_db_format) || ioOperationIs(error, "read"))
        return QStringLiteral("plik nie jest bazą danych albo jest uszkodzony");
    if (error.hasCode(isc_io_error))
        return fileOpenReason(error);
    if (error.hasCode(isc_shutdown))
        return QStringLiteral("baza jest zamknięta przez administratora");
    if (error.hasCode(isc_network_error))
        return QStringLiteral("serwer jest nieosiągalny");
    return {};
}

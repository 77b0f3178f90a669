#pragma once
// The one road from the program to the database: the process-wide connection
// with its shared transaction, and the query operations every command uses.
// Failures are shown through ReportFailure (store/Failure.h) in Polish.

#include "store/FbQuery.h"

#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>

// ---- mouse pointer while the database works ----
// store knows no widget: the user-interface room installs a hook that turns
// these into the application's override cursor.
enum class PointerShape { Default, Wait, SQLWait };
using PointerHook = std::function<void(PointerShape)>;
void setPointerHook(PointerHook hook);

// Shows a busy pointer for its lifetime and puts back the pointer that was
// shown before it (the default one at the outermost level), also when an
// error leaves the scope.
class BusyPointer {
public:
    explicit BusyPointer(PointerShape shape);
    ~BusyPointer();
    BusyPointer(const BusyPointer &) = delete;
    BusyPointer &operator=(const BusyPointer &) = delete;
    // Puts the earlier pointer back before the end of the scope.
    void restore();

private:
    PointerShape m_previous;
    bool m_restored = false;
};
PointerShape CurrentPointer();

// ---- connection ----

// Connects the process-wide database, replacing an earlier connection (its
// active transaction is committed). connectionString: a local path (the
// embedded engine), a server's "host:/path", "host/port:/path",
// "[::1]/3051:/path", "inet://host:3051/path" and the other forms the client
// reads (store/ServerName.h), or a connection cipher file ending in ".CIP". paramText: "user_name=..." and
// "password=..." lines. False on any failure; nothing is shown. An unreadable
// cipher file throws StoreError.
bool ConnectDatabase(const QString &connectionString, const QString &paramText);
QString ConnectionString();

// Changes whenever the store connects or is pointed at another database:
// what cannot change while a connection lasts (a column's declared width)
// may be kept as long as this stays the same.
quint64 ConnectionSerial();

// Why the last ConnectDatabase returned false: the database's name (the
// connection string, or the alias a connection file names) and the reason in
// plain Polish where the client's codes tell one, else the client's own text.
// Never the password.
struct ConnectionFailure {
    QString database;
    QString reason;
};
ConnectionFailure LastConnectionFailure();

// "127.0.0.1" for an existing local file; otherwise the last address of the
// server the name points at (store/ServerName.h): its last IPv4 address, or
// for an IPv6 address, inet6:// or a host with IPv6 addresses only, its last
// IPv6 address; "" for another local name or a server that does not resolve.
QString ResolveServerAddress(const QString &name);

// Commits an active shared transaction and detaches. For the program's
// orderly end; ShutdownDatabase also stops the database client.
void CloseDatabase();
void ShutdownDatabase();
// The program has a SIGTERM handler that runs its close sequence: the
// database client must then not cut the connection on its own when the
// signal comes (it would, and the close's commit would fail).
void LeaveTerminationToProgram(bool leave);

// ---- queries ----

using QueryPtr = std::unique_ptr<Query>;

// Opens a select; the caller owns the query. On failure the error is shown
// and the current command ends silently (SilentAbort).
QueryPtr OpenQuery(const QString &text, const QVariantList &values = {}, const QString &letters = {});
// An unopened query on the shared connection and transaction.
QueryPtr NewQuery();
// Reruns a select on a query the caller holds. On failure the error is shown
// and false comes back.
bool RunQuery(Query &query, const QString &text, const QVariantList &values = {}, const QString &letters = {});

// Runs a changing statement in a unit of work (store/UnitOfWork.h): inside
// an open unit it joins it and is committed with it; otherwise it is
// committed at once (together with whatever reads left in the shared
// transaction). A failure is always shown and returns false; nothing of it
// is stored, and an enclosing unit then stores nothing either.
bool ExecStatement(const QString &text, const QVariantList &values, const QString &letters = {});
bool ExecStatement(const QString &text);

// The changing statement of a typed store call: runs in a unit of work
// (joining an open one) and returns how many rows it changed. A failure
// throws StoreError, nothing of the statement is stored, and an enclosing
// unit stores nothing either unless it catches the error.
qint64 ChangeRows(const QString &text, const QVariantList &values, const QString &letters = {});

// An unopened insert of every column of table, parameters named and typed
// like the columns. Errors throw StoreError.
QueryPtr PrepareInsert(const QString &table);
// One new row of table in a unit of work: prepares the insert, lets
// setValues fill its parameters, executes and commits (or leaves the commit
// to the enclosing unit). On failure the StoreError is thrown on and nothing
// is stored.
void InsertRow(const QString &table, const std::function<void(Query &)> &setValues);

// Commits the shared transaction when it is active and no unit of work is
// open (an open unit commits its own work).
bool CommitIfActive();
// Never throws: on a dead connection the attachment is forgotten (the next
// statement connects again), and the caller's own error is the one shown.
void RollbackIfActive();
// CommitIfActive that shows a failure (ErrorText) instead of throwing; false
// when nothing was committed.
bool CommitShowingFailure();

// How a failed statement is shown: "Błąd:", CR, the failure's text.
QString ErrorText(const StoreError &e);

// Commits the shared transaction when the scope ends, also when an error
// leaves it: what a command does after its reads. A commit that fails there
// is shown and goes no further, since it happens in a destructor.
class CommitOnScopeExit {
public:
    CommitOnScopeExit() = default;
    ~CommitOnScopeExit();
    CommitOnScopeExit(const CommitOnScopeExit &) = delete;
    CommitOnScopeExit &operator=(const CommitOnScopeExit &) = delete;
};
bool IsTransactionActive();

// Connects when needed and starts the shared transaction; shows the failure
// and returns false when it cannot.
bool EnsureTransaction();

// Binds values by position; letters (one per value) choose the type:
// A S text, I integer, F floating point, M T memo, B raw blob, b m t
// compressed blob, f a file compressed into a blob, any other letter a blob
// with no value. Without letters every value is a text.
void BindValues(Query &query, const QVariantList &values, const QString &letters = {});

// The display text of a field of the current row.
QString FieldText(const Field &field);

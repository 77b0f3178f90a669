#include "store/mojeDB.h"

#include "store/Blob.h"
#include "store/ConnectionSettings.h"
#include "store/Cp1250.h"
#include "store/FbSession.h"
#include "store/ServerName.h"
#include "store/TextUtils.h"
#include "store/UnitOfWork.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <optional>

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

using fb::Session;

// ---- mouse pointer ----

namespace {
PointerHook g_pointerHook;
PointerShape g_pointer = PointerShape::Default;
QString g_connectionString;

void showPointer(PointerShape shape)
{
    g_pointer = shape;
    if (g_pointerHook)
        g_pointerHook(shape);
}
} // namespace

void setPointerHook(PointerHook hook) { g_pointerHook = std::move(hook); }
PointerShape CurrentPointer() { return g_pointer; }

BusyPointer::BusyPointer(PointerShape shape) : m_previous(g_pointer) { showPointer(shape); }
BusyPointer::~BusyPointer() { restore(); }

void BusyPointer::restore()
{
    if (!m_restored)
        showPointer(m_previous);
    m_restored = true;
}

// ---- connection ----

namespace {

// name=value lines separated by CR, LF or CR LF; names ignore letter case.
QString lineValue(const QString &text, const QString &name)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = text.split(lineBreak);
    for (const QString &line : lines) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0 && line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return {};
}

} // namespace

QString ConnectionString() { return g_connectionString; }

quint64 ConnectionSerial() { return Session::instance().connectionSerial(); }

namespace {

// The last address of the host in that family, as text; "" when it has none.
QString lastAddress(const QByteArray &host, int family)
{
    addrinfo hints{};
    hints.ai_family = family;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *list = nullptr;
    if (::getaddrinfo(host.constData(), nullptr, &hints, &list) != 0 || !list)
        return {};
    QString last;
    for (const addrinfo *a = list; a; a = a->ai_next) {
        char text[INET6_ADDRSTRLEN] = {};
        const void *address = family == AF_INET6
                                  ? static_cast<const void *>(&reinterpret_cast<const sockaddr_in6 *>(a->ai_addr)->sin6_addr)
                                  : static_cast<const void *>(&reinterpret_cast<const sockaddr_in *>(a->ai_addr)->sin_addr);
        if (a->ai_family == family && ::inet_ntop(family, address, text, sizeof text))
            last = QString::fromLatin1(text);
    }
    ::freeaddrinfo(list);
    return last;
}

} // namespace

QString ResolveServerAddress(const QString &name)
{
    if (QFileInfo(name).isFile())
        return QStringLiteral("127.0.0.1");
    const fb::ServerName server = fb::ParseServerName(name.toUtf8());
    if (!server.onServer || server.host.isEmpty())
        return {};
    // An IPv4 name keeps the answer it always had; an IPv6 address, inet6://
    // or a name with IPv6 addresses only is found as the client finds it.
    if (server.family == fb::AddressFamily::IPv6 || fb::IsIPv6Literal(server.host))
        return lastAddress(server.host, AF_INET6);
    const QString v4 = lastAddress(server.host, AF_INET);
    if (!v4.isEmpty() || server.family == fb::AddressFamily::IPv4)
        return v4;
    return lastAddress(server.host, AF_INET6);
}

namespace {

ConnectionFailure g_failure;

// Why a name the reachability check rejects cannot be reached.
QString unreachableReason(const QString &database)
{
    if (database.trimmed().isEmpty())
        return QStringLiteral("nie wskazano bazy danych");
    const fb::ServerName server = fb::ParseServerName(database.toUtf8());
    if (!server.onServer)
        return QStringLiteral("nie ma takiego pliku bazy danych");
    return QStringLiteral("nie można odnaleźć serwera „%1”").arg(QString::fromUtf8(server.host));
}

} // namespace

ConnectionFailure LastConnectionFailure() { return g_failure; }

bool ConnectDatabase(const QString &connectionString, const QString &paramText)
{
    g_connectionString = connectionString;
    g_failure = {connectionString, {}};
    BusyPointer busy(PointerShape::Wait);
    Session &session = Session::instance();
    // Nothing of an earlier connection stays in force, also when the
    // connection file below cannot be read.
    session.configure({}, {});

    fb::Credentials credentials;
    QString database = connectionString;
    if (IsCipherFileName(connectionString)) {
        // An unreadable cipher file is not a failed login: it throws.
        const QString plain = ConnectionFileText(DecryptText(ReadFileText(connectionString), CipherPassPhrase()));
        credentials.userName = toCp1250(lineValue(plain, QStringLiteral("UserName")));
        credentials.password = toCp1250(lineValue(plain, QStringLiteral("Password")));
        database = lineValue(plain, QStringLiteral("Alias"));
        g_failure.database = database;
    } else {
        credentials.userName = toCp1250(lineValue(paramText, QStringLiteral("user_name")));
        credentials.password = toCp1250(lineValue(paramText, QStringLiteral("password")));
    }
    // The client is told the name is UTF-8: a local file system and a
    // server's both find a path with Polish letters under it.
    session.configure(database.toUtf8(), credentials);

    // The address is not used to connect: it only tells a name that cannot
    // be reached before a login is tried.
    if (ResolveServerAddress(database).isEmpty()) {
        g_failure.reason = unreachableReason(database);
        return false;
    }
    try {
        session.connect();
        return true;
    } catch (const StoreError &e) {
        // The caller says "cannot connect" and why; nothing is shown here.
        const QString reason = ConnectionFailureReason(e);
        g_failure.reason = reason.isEmpty() ? e.text() : reason;
        return false;
    }
}

void CloseDatabase() { Session::instance().release(); }

void ShutdownDatabase()
{
    CloseDatabase();
    fb::QuietStatus status;
    fb::provider()->shutdown(&status, 3000, fb_shutrsn_app_stopped);
}

void LeaveTerminationToProgram(bool leave) { fb::setProgramHandlesSignals(leave); }

// ---- transaction ----

bool IsTransactionActive() { return Session::instance().isTransactionActive(); }

bool EnsureTransaction()
{
    Session &session = Session::instance();
    bool connected = false;
    try {
        connected = session.checkConnected();
    } catch (const StoreError &e) {
        // The wait for the server's answer was ended: said like a failed read.
        ReportFailure(ErrorText(e));
        return false;
    }
    if (!connected) {
        try {
            session.connect();
        } catch (const StoreError &e) {
            ReportFailure(QStringLiteral("Brak połączenia z bazą") + QStringLiteral(". ") + u'\r' + e.text());
            return false;
        }
    }
    if (session.isTransactionActive())
        return true;
    try {
        session.startTransaction();
    } catch (const StoreError &e) {
        ReportFailure(QStringLiteral("nie mogę uruchomić transakcji") + QStringLiteral(". ") + u'\r' + e.text());
        return false;
    }
    return true;
}

bool CommitIfActive()
{
    Session &session = Session::instance();
    // An open unit of work decides for itself when its changes go.
    if (!session.isTransactionActive() || UnitOfWork::isOpen())
        return false;
    session.commit();
    return true;
}

// A failing rollback (the connection is gone, say) changes nothing for the
// user, who is told about the failure that led to it by its caller.
void RollbackIfActive()
{
    UnitOfWork::markFailed();
    Session::instance().rollback();
}

QString ErrorText(const StoreError &e) { return QStringLiteral("Błąd") + u':' + u'\r' + e.text(); }

bool CommitShowingFailure()
{
    try {
        return CommitIfActive();
    } catch (const StoreError &e) {
        ReportFailure(ErrorText(e));
        return false;
    }
}

CommitOnScopeExit::~CommitOnScopeExit() { CommitShowingFailure(); }

// ---- queries ----

QueryPtr NewQuery() { return std::make_unique<Query>(); }

bool RunQuery(Query &query, const QString &text, const QVariantList &values, const QString &letters)
{
    BusyPointer busy(PointerShape::SQLWait);
    query.close();
    const bool wasActive = IsTransactionActive();
    if (!wasActive && !EnsureTransaction())
        return false;
    try {
        query.setSql(text);
        BindValues(query, values, letters);
        query.open();
        return true;
    } catch (const StoreError &e) {
        busy.restore();
        if (!wasActive)
            RollbackIfActive();
        query.close();
        ReportFailure(ErrorText(e));
        return false;
    }
}

QueryPtr OpenQuery(const QString &text, const QVariantList &values, const QString &letters)
{
    QueryPtr query = NewQuery();
    if (!RunQuery(*query, text, values, letters))
        AbortCommand();
    return query;
}

bool ExecStatement(const QString &text, const QVariantList &values, const QString &letters)
{
    BusyPointer busy(PointerShape::SQLWait);
    std::optional<UnitOfWork> work;
    try {
        work.emplace();
    } catch (const StoreError &e) {
        // No connection: said as it is, like a read's.
        busy.restore();
        ReportFailure(e.text());
        return false;
    }
    try {
        QueryPtr query = NewQuery();
        query->setSql(text);
        BindValues(*query, values, letters);
        query->execute();
        work->commit();
        return true;
    } catch (const StoreError &e) {
        work.reset();
        // Leaving the unit above rolled back this statement, or marked the
        // enclosing unit failed so that none of its work is stored.
        busy.restore();
        ReportFailure(ErrorText(e));
        return false;
    }
}

qint64 ChangeRows(const QString &text, const QVariantList &values, const QString &letters)
{
    BusyPointer busy(PointerShape::SQLWait);
    UnitOfWork work;
    QueryPtr query = NewQuery();
    query->setSql(text);
    BindValues(*query, values, letters);
    query->execute();
    work.commit();
    return query->affectedRows();
}

bool ExecStatement(const QString &text) { return ExecStatement(text, {}, {}); }

namespace {

void typeLikeColumn(Param &param, const ColumnInfo &column)
{
    switch (column.sqlType) {
    case SQL_TEXT:
    case SQL_VARYING:
        param.setType(ParamType::Text, column.size);
        break;
    case SQL_BLOB:
        param.setType(column.subType == 1 ? ParamType::Memo : ParamType::Blob);
        break;
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        param.setType(column.scale == 0 ? ParamType::Integer : ParamType::Float);
        break;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        param.setType(ParamType::Float);
        break;
    default:
        param.setType(ParamType::Unset); // dates and others travel as text the server converts
        break;
    }
}

// The columns of a table, described once per connection: the describing
// select costs a prepare of its own, as much as the insert's, and a table's
// columns do not change while the program is connected (it makes no DDL).
QList<ColumnInfo> insertColumns(Query &query, const QString &table)
{
    static quint64 describedOn = 0; // ConnectionSerial() is never 0
    static QHash<QString, QList<ColumnInfo>> described;
    if (describedOn != ConnectionSerial()) {
        described.clear();
        describedOn = ConnectionSerial();
    }
    const QString name = table.toUpper();
    if (const auto known = described.constFind(name); known != described.constEnd())
        return *known;
    // Never true: the select only describes the columns.
    query.setSql(QStringLiteral("select * from ") + table + QStringLiteral(" where 1 is null"));
    query.open();
    const QList<ColumnInfo> columns = query.columns();
    query.close();
    // A failed describe throws above and is not remembered; the connection
    // it ran on may have been made just now, so its serial is taken again.
    if (describedOn != ConnectionSerial()) {
        described.clear();
        describedOn = ConnectionSerial();
    }
    described.insert(name, columns);
    return columns;
}

} // namespace

QueryPtr PrepareInsert(const QString &table)
{
    QueryPtr query = NewQuery();
    BusyPointer busy(PointerShape::Wait);
    query->close();
    const QList<ColumnInfo> columns = insertColumns(*query, table);

    QString columnList;
    for (const ColumnInfo &c : columns)
        columnList += QStringLiteral(", ") + c.name;
    columnList.remove(0, 1);
    const QString valueList = ReplaceChars(columnList, QStringLiteral(" "), QStringLiteral(":"));
    query->setSql(QStringLiteral("insert into ") + table + QStringLiteral(" (") + columnList
                  + QStringLiteral(") values (") + valueList + u')');
    for (const ColumnInfo &c : columns)
        typeLikeColumn(query->param(c.name), c);
    return query;
}

void InsertRow(const QString &table, const std::function<void(Query &)> &setValues)
{
    UnitOfWork work;
    QueryPtr insert = PrepareInsert(table);
    setValues(*insert);
    insert->execute();
    work.commit();
}

QString FieldText(const Field &field)
{
    if (field.isNull())
        return NullText(field.typeClass());
    return ValueText(field.typeClass(), field.value());
}

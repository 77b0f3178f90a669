#include "store/mojeDB.h"

#include "store/Blob.h"
#include "store/ConnectionSettings.h"
#include "store/Cp1250.h"
#include "store/FbSession.h"
#include "store/TextUtils.h"

#include <QFileInfo>
#include <QRegularExpression>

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

QString ResolveServerAddress(const QString &name)
{
    if (QFileInfo(name).isFile())
        return QStringLiteral("127.0.0.1");
    const QString host = GetToken(1, name, u':').section(u'/', 0, 0);
    if (host.isEmpty())
        return {};
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *list = nullptr;
    if (::getaddrinfo(host.toUtf8().constData(), nullptr, &hints, &list) != 0 || !list)
        return {};
    QString last;
    for (const addrinfo *a = list; a; a = a->ai_next) {
        char text[INET_ADDRSTRLEN] = {};
        const auto *in = reinterpret_cast<const sockaddr_in *>(a->ai_addr);
        if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text))
            last = QString::fromLatin1(text);
    }
    ::freeaddrinfo(list);
    return last;
}

bool ConnectDatabase(const QString &connectionString, const QString &paramText)
{
    g_connectionString = connectionString;
    BusyPointer busy(PointerShape::Wait);
    Session &session = Session::instance();
    session.release();

    fb::Credentials credentials;
    QByteArray databaseName; // as the client receives it
    QString database;        // the same name as text, for the reachability check
    if (IsCipherFileName(connectionString)) {
        // An unreadable cipher file is not a failed login: it throws.
        const QString plain = fromCp1250(DecryptText(ReadFileText(connectionString), CipherPassPhrase()));
        credentials.userName = toCp1250(lineValue(plain, QStringLiteral("UserName")));
        credentials.password = toCp1250(lineValue(plain, QStringLiteral("Password")));
        databaseName = toCp1250(lineValue(plain, QStringLiteral("Alias")));
        const QString fileName = QFile::decodeName(databaseName);
        database = QFileInfo::exists(fileName) ? fileName : fromCp1250(databaseName);
    } else {
        credentials.userName = toCp1250(lineValue(paramText, QStringLiteral("user_name")));
        credentials.password = toCp1250(lineValue(paramText, QStringLiteral("password")));
        database = connectionString;
        databaseName = QFileInfo::exists(database) ? QFile::encodeName(database) : toCp1250(database);
    }
    session.configure(databaseName, credentials);

    // The address is not used to connect: it only tells a name that cannot
    // be reached before a login is tried. A local file is looked at under its
    // file-system name, which for a path with Polish letters is not CP1250.
    if (ResolveServerAddress(database).isEmpty())
        return false;
    try {
        session.connect();
        return true;
    } catch (const StoreError &) {
        return false; // the caller says "cannot connect"; nothing shown here
    }
}

void CloseDatabase() { Session::instance().release(); }

void ShutdownDatabase()
{
    CloseDatabase();
    fb::QuietStatus status;
    fb::provider()->shutdown(&status, 3000, fb_shutrsn_app_stopped);
}

// ---- transaction ----

bool IsTransactionActive() { return Session::instance().isTransactionActive(); }

bool EnsureTransaction()
{
    Session &session = Session::instance();
    if (!session.checkConnected()) {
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
    if (!session.isTransactionActive())
        return false;
    session.commit();
    return true;
}

void RollbackIfActive() { Session::instance().rollback(); }

namespace {

QString errorText(const StoreError &e) { return QStringLiteral("Błąd") + u':' + u'\r' + e.text(); }

// After a failure in a transaction this call started: its work goes. A
// failing rollback (the connection is gone, say) changes nothing for the
// user, who has already been told about the failure itself.
void rollbackQuietly()
{
    try {
        Session::instance().rollback();
    } catch (const StoreError &) {
    }
}

} // namespace

CommitOnScopeExit::~CommitOnScopeExit()
{
    try {
        CommitIfActive();
    } catch (const StoreError &e) {
        ReportFailure(errorText(e));
    }
}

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
            rollbackQuietly();
        query.close();
        ReportFailure(errorText(e));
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
    QueryPtr query = NewQuery();
    const bool wasActive = IsTransactionActive();
    if (!wasActive && !EnsureTransaction())
        return false;
    if (wasActive) {
        // Joins the caller's transaction; the caller handles a failure.
        query->setSql(text);
        BindValues(*query, values, letters);
        query->execute();
        return true;
    }
    BusyPointer busy(PointerShape::SQLWait);
    try {
        query->setSql(text);
        BindValues(*query, values, letters);
        query->execute();
        Session::instance().commit();
        return true;
    } catch (const StoreError &e) {
        busy.restore();
        ReportFailure(errorText(e));
        rollbackQuietly();
        return false;
    }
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

} // namespace

QueryPtr PrepareInsert(const QString &table)
{
    QueryPtr query = NewQuery();
    BusyPointer busy(PointerShape::Wait);
    query->close();
    // Never true: the select only describes the columns.
    query->setSql(QStringLiteral("select * from ") + table + QStringLiteral(" where 1 is null"));
    query->open();
    const QList<ColumnInfo> columns = query->columns();
    query->close();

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

namespace {

QByteArray bytesOf(const QVariant &value)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray();
    return toCp1250Strict(value.toString());
}

} // namespace

void BindValues(Query &query, const QVariantList &values, const QString &letters)
{
    if (values.size() > query.paramCount())
        throw StoreError(QStringLiteral("Za dużo wartości parametrów: %1, a zapytanie ma %2 parametrów")
                             .arg(values.size())
                             .arg(query.paramCount()));
    for (int k = 0; k < values.size(); ++k) {
        Param &p = query.param(k);
        const QVariant &v = values[k];
        // A value beyond the letters is bound as a text, as without letters.
        const QChar letter = k < letters.size() ? letters[k] : QChar(u'S');
        switch (letter.unicode()) {
        case u'A':
        case u'S':
            p.setType(ParamType::Text);
            p.setValue(v);
            break;
        case u'I':
            p.setType(ParamType::Integer);
            p.setValue(v);
            break;
        case u'F':
            p.setType(ParamType::Float);
            p.setValue(v);
            break;
        case u'M':
        case u'T':
            BindMemoText(bytesOf(v), p);
            break;
        case u'B':
            BindRawText(bytesOf(v), p);
            break;
        case u'b':
        case u'm':
        case u't':
            BindCompressedText(bytesOf(v), p);
            break;
        case u'f':
            BindCompressedFile(v.toString(), p);
            break;
        default:
            p.setBlob({}); // a blob with no value
            break;
        }
    }
}

QString FieldText(const Field &field)
{
    if (field.isNull())
        return NullText(field.typeClass());
    return ValueText(field.typeClass(), field.value());
}

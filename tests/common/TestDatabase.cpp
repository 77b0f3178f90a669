/*
 * Sets up Firebird databases for tests and reads stored fields back the way the tests compare
 * them. Each TestDatabase is a copy of a template made once per table shape, connected as the
 * program's database. PrivateServer runs a Firebird server as a child process from its own
 * temporary folder. setUp prepares that folder once: it copies the engine files, writes
 * firebird.conf with a free loopback port and creates the security database and test user through
 * isql. start then launches the server and waits until its port accepts connections, and stop,
 * kill, suspend and resume act on that child.
 */
#include "tests/common/TestDatabase.h"

#include "store/FbClient.h"
#include "store/Tables.h"
#include "store/mojeDB.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QMap>
#include <QThread>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <csignal>
#include <unistd.h>

QString TestParameterText()
{
    // The two settings are separated by a carriage return.
    return QStringLiteral("user_name=") + TestUser + u'\r' + QStringLiteral("password=") + TestPassword;
}

QList<NamedTableShape> AllTableShapes()
{
    return {{"wide", TableShape::Wide}, {"narrowest", TableShape::Narrowest}, {"char", TableShape::NarrowestChar}};
}

const char *TableShapeName(TableShape shape)
{
    // A shape missing from AllTableShapes gives "?".
    for (const NamedTableShape &named : AllTableShapes())
        if (named.shape == shape)
            return named.name;
    return "?";
}

TableShape TestTableShape()
{
    // Read once per process: an unset FOLIANTO_TEST_TABLES means Narrowest, a listed name picks
    // its shape, and any other name ends the run through qFatal.
    static const TableShape chosen = [] {
        const QString name = qEnvironmentVariable("FOLIANTO_TEST_TABLES");
        if (name.isEmpty())
            return TableShape::Narrowest;
        for (const NamedTableShape &named : AllTableShapes())
            if (name == QLatin1String(named.name))
                return named.shape;
        qFatal("FOLIANTO_TEST_TABLES=%s names no table shape (wide, narrowest, char)", qPrintable(name));
    }();
    return chosen;
}

void CreateTestDatabase(const QString &connection, TableShape shape)
{
    CreateDatabaseFile(connection, QString::fromLatin1(TestUser), QString::fromLatin1(TestPassword), shape);
}

namespace {

bool isFixedLength(const Field &field) { return field.info().sqlType == SQL_TEXT; }

QByteArray withoutTrailingBlanks(QByteArray bytes)
{
    while (bytes.endsWith(' '))
        bytes.chop(1);
    return bytes;
}

} // namespace

// SQL_TEXT is the fixed-length CHAR type, padded with blanks to the column width; only such fields
// lose trailing spaces, so a CHAR(5) holding "ab" compares as "ab".
QString StoredText(const Field &field)
{
    QString text = field.asString();
    if (isFixedLength(field))
        while (text.endsWith(u' '))
            text.chop(1);
    return text;
}

QByteArray StoredBytes(const Field &field)
{
    const QByteArray bytes = field.bytes();
    return isFixedLength(field) ? withoutTrailingBlanks(bytes) : bytes;
}

// In the char table shape, a value read back has lost its trailing blanks, so tests compare
// against this instead of the value they wrote.
QByteArray ReadBackAs(const QByteArray &value, TableShape shape)
{
    return shape == TableShape::NarrowestChar ? withoutTrailingBlanks(value) : value;
}

QString FullKey(const QString &name)
{
    const bool suffixed = name.endsWith(QLatin1String("DW")) || name.endsWith(QLatin1String("DS"));
    const int width = suffixed ? 34 : 32;
    const int head = std::min<int>(2, int(name.size()));
    // Inserts zeros after the first two characters, up to 34 characters for names ending in DW or
    // DS and 32 otherwise: "K1DW" becomes "K1", 30 zeros, "DW", and "W1" becomes "W1" and 30
    // zeros.
    return name.left(head) + QString(width - name.size(), u'0') + name.mid(head);
}

TestDatabase::TestDatabase(TableShape shape)
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    m_path = m_dir.filePath(QStringLiteral("test.fdb"));
    // Creating a database takes about a second; a copy of one made once per
    // test program and shape is just as fresh.
    struct Template {
        QString path;
        QString error;
    };
    // Static, so the templates and their folder last for the whole test program.
    static QTemporaryDir templateDir;
    static QMap<TableShape, Template> templates;
    auto made = templates.find(shape);
    if (made == templates.end()) {
        Template t{templateDir.filePath(QStringLiteral("template-%1.fdb").arg(QLatin1String(TableShapeName(shape)))),
                   QString()};
        try {
            CreateTestDatabase(t.path, shape);
        } catch (const StoreError &e) {
            t.error = e.text();
        }
        // A failed creation is cached too, so each later database of that shape reports the same
        // error without trying again.
        made = templates.insert(shape, t);
    }
    if (!made->error.isEmpty() || !QFile::copy(made->path, m_path)) {
        m_error = made->error.isEmpty() ? QStringLiteral("cannot copy the template database") : made->error;
        return;
    }
    // Connects with the test user's parameters; the destructor closes the connection again.
    if (!ConnectDatabase(m_path, TestParameterText()))
        m_error = QStringLiteral("cannot connect to ") + m_path;
}

TestDatabase::~TestDatabase()
{
    CloseDatabase();
}

// ---- PrivateServer ----

namespace {

int freeLoopbackPort()
{
    // Binding to port 0 lets the kernel pick a free loopback port, which getsockname reads back;
    // the socket is closed before returning, and 0 means none was found.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

bool portAccepts(const QString &address, int port)
{
    addrinfo hints{};
    // Numeric host and port only, so no name lookup happens; any failure, a refused connection
    // included, gives false.
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *list = nullptr;
    if (::getaddrinfo(address.toLatin1().constData(), QByteArray::number(port).constData(), &hints, &list) != 0)
        return false;
    const int fd = ::socket(list->ai_family, SOCK_STREAM, 0);
    const bool ok = fd >= 0 && ::connect(fd, list->ai_addr, list->ai_addrlen) == 0;
    if (fd >= 0)
        ::close(fd);
    ::freeaddrinfo(list);
    return ok;
}

// The programs and files the build found (cmake/FindFirebird.cmake).
QString built(const char *path) { return QString::fromUtf8(path); }
const QString ServerProgram = built(FOLIANTO_FIREBIRD_SERVER);
const QString IsqlProgram = built(FOLIANTO_FIREBIRD_ISQL);
const QString EngineFolder = built(FOLIANTO_FIREBIRD_ROOT);
const QString IntlLibrary = built(FOLIANTO_FIREBIRD_INTL);

} // namespace

PrivateServer::PrivateServer(const QString &bindAddress) : m_bindAddress(bindAddress) {}

bool PrivateServer::isAvailable()
{
    return !ServerProgram.isEmpty() && QFile::exists(ServerProgram) && !IsqlProgram.isEmpty()
           && QFile::exists(IntlLibrary) && QFile::exists(EngineFolder + QStringLiteral("/firebird.msg"));
}

PrivateServer::~PrivateServer() { stop(); }

QString PrivateServer::connectionString(const QString &databasePath) const
{
    // A loopback bind address is written as localhost: with port 3051 and /tmp/a.fdb, the string
    // reads localhost/3051:/tmp/a.fdb.
    const bool loopback = m_bindAddress == QLatin1String("127.0.0.1") || m_bindAddress == QLatin1String("::1");
    const QString host = loopback ? QStringLiteral("localhost") : m_bindAddress;
    return QStringLiteral("%1/%2:%3").arg(host).arg(m_port).arg(databasePath);
}

void PrivateServer::setNetwork(const QString &address, const QStringList &launcher)
{
    // setUp writes the bind address into firebird.conf only once, so a change here reaches the
    // server only if it is made before the first successful setUp.
    m_bindAddress = address;
    m_launcher = launcher;
}

void PrivateServer::kill()
{
    // Ends the server at once, with no SIGTERM first, and waits up to 10 seconds.
    if (!m_process || m_process->state() == QProcess::NotRunning)
        return;
    m_process->kill(); // SIGKILL, by the process id QProcess holds
    m_process->waitForFinished(10000);
}

bool PrivateServer::runIsql(const QString &script)
{
    const QString file = m_dir.filePath(QStringLiteral("setup.sql"));
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(script.toUtf8()) < 0)
        return false;
    f.close();
    QProcess isql;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // FIREBIRD points isql at the private folder, so it reads the firebird.conf and security
    // database there; merged output puts a failure's text into m_error.
    env.insert(QStringLiteral("FIREBIRD"), m_dir.path());
    env.insert(QStringLiteral("FIREBIRD_LOCK"), m_dir.filePath(QStringLiteral("lock")));
    isql.setProcessEnvironment(env);
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start(IsqlProgram,
               {QStringLiteral("-q"), QStringLiteral("-user"), QString::fromLatin1(TestUser), QStringLiteral("-i"), file});
    if (!isql.waitForFinished(60000) || isql.exitCode() != 0) {
        m_error = IsqlProgram + QStringLiteral(" failed: ") + QString::fromLocal8Bit(isql.readAll());
        return false;
    }
    return true;
}

bool PrivateServer::setUp()
{
    // After one success, m_ready makes later calls return at once and keeps the chosen port.
    if (m_ready)
        return true;
    if (!m_dir.isValid() || !isAvailable()) {
        m_error = QStringLiteral("the Firebird server, its isql or intl/libfbintl.so is not installed");
        return false;
    }
    m_port = freeLoopbackPort();
    const QString dir = m_dir.path();
    QDir(dir).mkpath(QStringLiteral("lock"));
    QDir(dir).mkpath(QStringLiteral("intl"));
    // A copy, not a link: the engine refuses a linked character-set library.
    QFile::copy(IntlLibrary, dir + QStringLiteral("/intl/libfbintl.so"));
    QFile::copy(QFileInfo(IntlLibrary).path() + QStringLiteral("/fbintl.conf"), dir + QStringLiteral("/intl/fbintl.conf"));
    for (const char *name : {"firebird.msg", "plugins.conf", "databases.conf"})
        QFile::copy(EngineFolder + u'/' + QString::fromLatin1(name), dir + u'/' + QString::fromLatin1(name));
    QFile conf(dir + QStringLiteral("/firebird.conf"));
    if (!conf.open(QIODevice::WriteOnly))
        return false;
    // The first arg fills both %1 places with the port; the second fills %2 with the folder and %3
    // with the bind address, so the IPC name differs per port.
    conf.write(QStringLiteral("RemoteServicePort = %1\nRemoteBindAddress = %3\n"
                              "SecurityDatabase = %2/security3.fdb\nIpcName = folianto_test_%1\n")
                   .arg(m_port)
                   .arg(dir, m_bindAddress)
                   .toUtf8());
    conf.close();
    const QString security = dir + QStringLiteral("/security3.fdb");
    // Creates the security database named in firebird.conf, with the test user in it, so that this
    // user can attach once the server runs.
    if (!runIsql(QStringLiteral("create database '%1' user '%2';\n"
                                "create user %2 password '%3';\ncommit;\n")
                     .arg(security, QString::fromLatin1(TestUser), QString::fromLatin1(TestPassword))))
        return false;
    m_ready = true;
    return true;
}

bool PrivateServer::start()
{
    if (isRunning())
        return true;
    if (!setUp())
        return false;
    m_process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), m_dir.path());
    env.insert(QStringLiteral("FIREBIRD_LOCK"), m_dir.filePath(QStringLiteral("lock")));
    m_process->setProcessEnvironment(env);
    // Into a file: a pipe left open would keep the test runner waiting.
    m_process->setStandardOutputFile(m_dir.filePath(QStringLiteral("server.log")), QIODevice::Append);
    m_process->setStandardErrorFile(m_dir.filePath(QStringLiteral("server.log")), QIODevice::Append);
    // A launcher list runs as its first element, with the rest as arguments and the server program
    // last.
    if (m_launcher.isEmpty())
        m_process->start(ServerProgram, {});
    else
        m_process->start(m_launcher.first(), m_launcher.mid(1) + QStringList{ServerProgram});
    if (!m_process->waitForStarted(10000)) {
        m_error = QStringLiteral("cannot start ") + ServerProgram;
        return false;
    }
    // Polls every 50 ms for up to 15 seconds until the port accepts, gives up early if the server
    // has ended, and stops it on failure.
    const QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        if (portAccepts(m_bindAddress, m_port))
            return true;
        if (m_process->state() != QProcess::Running)
            break;
        QThread::msleep(50);
    }
    m_error = QStringLiteral("the server does not listen on port %1").arg(m_port);
    stop();
    return false;
}

// SIGSTOP freezes the server without ending it, and resume continues it; pid() > 0 rules out
// having no process.
bool PrivateServer::suspend() { return pid() > 0 && ::kill(pid_t(pid()), SIGSTOP) == 0; }

bool PrivateServer::resume() { return pid() > 0 && ::kill(pid_t(pid()), SIGCONT) == 0; }

void PrivateServer::stop()
{
    if (!m_process)
        return;
    // SIGTERM gets 10 seconds, then SIGKILL gets 5 more; the QProcess is dropped either way.
    if (m_process->state() != QProcess::NotRunning) {
        resume(); // a stopped process would not see SIGTERM
        m_process->terminate(); // SIGTERM, by the process id QProcess holds
        if (!m_process->waitForFinished(10000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    m_process.reset();
}

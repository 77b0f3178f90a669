#pragma once
// Test fixtures for the data layer: a fresh embedded database per test case,
// a failure reporter that records what would have been shown, and a private
// Firebird server on a loopback port of its own. Every test and benchmark
// makes its databases here, with the tables of one shape.

#include "store/Failure.h"
#include "store/FbQuery.h"
#include "store/Tables.h"

#include <QList>
#include <QMetaType>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// Records every failure text instead of showing it. Installed for its
// lifetime.
class RecordingReporter : public FailureReporter {
public:
    RecordingReporter() : m_previous(failureReporter()) { setFailureReporter(this); }
    ~RecordingReporter() override { setFailureReporter(m_previous); }
    void showError(const QString &text) override { texts << text; }
    QStringList texts;

private:
    FailureReporter *m_previous;
};

// The login the fixtures use. The embedded engine does not check the
// password; the private server is set up with it.
inline constexpr char TestUser[] = "SYSDBA";
inline constexpr char TestPassword[] = "fixture-pw";
QString TestParameterText(); // "user_name=SYSDBA\rpassword=..."

// The tables' shape a database gets when the test does not choose one:
// the environment's FOLIANTO_TEST_TABLES names it ("wide", "narrowest" or
// "char"; CTest runs the database tests once more with "char"), else the
// narrowest tables with VARCHAR columns. Another name ends the test.
TableShape TestTableShape();

// Every shape with its name, for a test that runs its cases over each.
struct NamedTableShape {
    const char *name;
    TableShape shape;
};
QList<NamedTableShape> AllTableShapes();
const char *TableShapeName(TableShape shape);

// A new database with the seven tables of the shape and the fixtures'
// login: a local file, or on a server by its connection string
// (PrivateServer::connectionString). Throws StoreError.
void CreateTestDatabase(const QString &connection, TableShape shape = TestTableShape());

// A stored text as a test reads it back with plain SQL: a fixed-length
// (CHAR) column pads its value with blanks, which are no part of it; a
// VARCHAR column's value stays as stored, trailing blanks and all.
QString StoredText(const Field &field);
QByteArray StoredBytes(const Field &field);
// What StoredBytes gives back for value stored in a text column of tables
// of that shape: the value itself, or without its trailing blanks where the
// columns have a fixed length (there " " and "" are stored alike).
QByteArray ReadBackAs(const QByteArray &value, TableShape shape = TestTableShape());

// A key as long as the program makes them, from a short name that reads
// well in a test: a name ending in "DW" or "DS" (a snippet's or a schema's)
// is filled with zeros after its first two characters up to 34 characters,
// any other (a group's) up to 32. FullKey("S1DS") is "S1", 30 zeros, "DS".
// The narrowest tables hold such keys exactly, as they hold the program's.
QString FullKey(const QString &name);

// A new database file with the seven tables in a temporary folder, and the
// layer connected to it. Closes the connection when it goes.
class TestDatabase {
public:
    explicit TestDatabase(TableShape shape = TestTableShape());
    ~TestDatabase();
    bool isValid() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    QString path() const { return m_path; }
    QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QString m_path;
    QString m_error;
};

// A Firebird server of the test's own: its configuration, security database
// and lock folder in a temporary folder, listening on one loopback address
// only (127.0.0.1, or ::1 for IPv6).
class PrivateServer {
public:
    explicit PrivateServer(const QString &bindAddress = QStringLiteral("127.0.0.1"));
    ~PrivateServer();
    // Whether the server, its isql and the engine's files are installed
    // where the build found them.
    static bool isAvailable();
    // Sets the folder up (first time only) and starts the server; false with
    // error() when it cannot.
    bool start();
    // SIGTERM, then SIGKILL after 10 s; a suspended server is resumed first.
    void stop();
    // SIGKILL at once, as a crash: nothing is flushed or closed.
    void kill();
    // Before the first start: listen on this IPv4 address instead of
    // 127.0.0.1, and start the server through a launcher (for example
    // {"ip", "netns", "exec", name} to run it in a network namespace).
    void setNetwork(const QString &address, const QStringList &launcher);
    // SIGSTOP and SIGCONT by the server's process id: a server that accepts
    // connections in the kernel but never answers.
    bool suspend();
    bool resume();
    qint64 pid() const { return m_process ? m_process->processId() : 0; }
    bool isRunning() const { return m_process && m_process->state() == QProcess::Running; }
    int port() const { return m_port; }
    QString error() const { return m_error; }
    QString folder() const { return m_dir.path(); }
    // "localhost/<port>:<path>" on a loopback address, "<address>/<port>:<path>"
    // on the address set by setNetwork
    QString connectionString(const QString &databasePath) const;
    QString address() const { return m_bindAddress; }

private:
    bool setUp();
    bool runIsql(const QString &script);

    QTemporaryDir m_dir;
    QString m_bindAddress;
    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
    QStringList m_launcher;
    bool m_ready = false;
    QString m_error;
};

Q_DECLARE_METATYPE(TableShape)

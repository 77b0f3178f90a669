#pragma once
// Test fixtures for the data layer: a fresh embedded database per test case,
// a failure reporter that records what would have been shown, and a private
// Firebird server on a loopback port of its own.

#include "store/Failure.h"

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

// A new database file with the seven tables in a temporary folder, and the
// layer connected to it. Closes the connection when it goes.
class TestDatabase {
public:
    TestDatabase();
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

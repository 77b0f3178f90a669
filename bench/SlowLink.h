#pragma once
// A slow network link for benchmarks: a network namespace of its own joined
// to this one by a pair of virtual Ethernet devices, each side delaying what
// it sends by half the round-trip time (netem). A server started inside the
// namespace (ip netns exec) is then as far away as a branch office's
// server. The machine's own network is never touched.
//
// Everything goes when the object does, and also when the process dies
// without running its destructors (a crash, SIGKILL, Ctrl-C): a watchdog
// process started first waits for this process's end of a pipe to close,
// then kills what still runs in the namespace and deletes it and the link.
// Needs root (CAP_NET_ADMIN), iproute2 and a kernel with netem.

#include <QByteArray>
#include <QString>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

class SlowLink {
public:
    SlowLink()
        : m_namespace(QStringLiteral("folianto-rtt-%1").arg(::getpid())),
          m_hostSide(QStringLiteral("fr%1h").arg(::getpid() % 100000)),
          m_farSide(QStringLiteral("fr%1n").arg(::getpid() % 100000)),
          m_subnet(QStringLiteral("10.213.%1").arg(::getpid() % 200 + 20))
    {
    }
    ~SlowLink() { tearDown(); }
    SlowLink(const SlowLink &) = delete;
    SlowLink &operator=(const SlowLink &) = delete;

    // Why a slow link cannot be had here; empty when it may (netem itself
    // shows only when setUp tries it).
    static QString unavailable()
    {
        if (::geteuid() != 0)
            return QStringLiteral("needs root (it makes a network namespace and delays its link with netem)");
        if (std::system("command -v ip >/dev/null && command -v tc >/dev/null") != 0)
            return QStringLiteral("needs ip and tc (iproute2)");
        return {};
    }

    // Makes the namespace and the link, without delay yet; on failure
    // error() says what the system answered, and nothing is left behind.
    bool setUp()
    {
        if (!startWatchdog())
            return false;
        const QString ns = m_namespace;
        const bool ok = run("ip netns add " + ns)
                        && run("ip link add " + m_hostSide + " type veth peer name " + m_farSide)
                        && run("ip link set " + m_farSide + " netns " + ns)
                        && run("ip addr add " + hostAddress() + "/30 dev " + m_hostSide)
                        && run("ip link set " + m_hostSide + " up")
                        && run("ip netns exec " + ns + " ip addr add " + farAddress() + "/30 dev " + m_farSide)
                        && run("ip netns exec " + ns + " ip link set " + m_farSide + " up")
                        && run("ip netns exec " + ns + " ip link set lo up")
                        && run("tc qdisc add dev " + m_hostSide + " root netem delay 0ms")
                        && run("ip netns exec " + ns + " tc qdisc add dev " + m_farSide + " root netem delay 0ms");
        if (!ok)
            tearDown();
        return ok;
    }

    // Sets the round-trip time: half of it on each side.
    bool setRoundTrip(double milliseconds)
    {
        const QString half = QString::number(milliseconds / 2, 'f', 2) + "ms";
        return run("tc qdisc change dev " + m_hostSide + " root netem delay " + half)
               && run("ip netns exec " + m_namespace + " tc qdisc change dev " + m_farSide + " root netem delay "
                      + half);
    }

    QString namespaceName() const { return m_namespace; }
    // The address a server inside the namespace listens on.
    QString farAddress() const { return m_subnet + ".2"; }
    QString hostAddress() const { return m_subnet + ".1"; }
    // The failed command and what it printed.
    QString error() const { return m_error; }

private:
    bool run(const QString &command)
    {
        const QByteArray line = (command + " 2>&1").toLocal8Bit();
        FILE *out = ::popen(line.constData(), "r");
        if (!out) {
            m_error = command + QStringLiteral(": cannot run");
            return false;
        }
        QByteArray said;
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, out))
            said += buffer;
        if (::pclose(out) == 0)
            return true;
        m_error = command + QStringLiteral(": ") + QString::fromLocal8Bit(said).trimmed();
        return false;
    }

    // The cleaning a dead process cannot do for itself.
    QByteArray cleanupScript() const
    {
        return ("cat >/dev/null; for p in $(ip netns pids " + m_namespace + " 2>/dev/null); do kill -9 $p; done; "
                "ip netns del " + m_namespace + " 2>/dev/null; ip link del " + m_hostSide + " 2>/dev/null; exit 0")
            .toLocal8Bit();
    }

    bool startWatchdog()
    {
        int ends[2];
        // Close-on-exec: a server started later must not hold the pipe open.
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            m_error = QStringLiteral("no pipe for the watchdog");
            return false;
        }
        const QByteArray script = cleanupScript();
        const pid_t pid = ::fork();
        if (pid == 0) {
            // Only exec-safe calls here. Ignored signals stay ignored across
            // exec, so Ctrl-C on the bench does not take the watchdog along.
            ::signal(SIGINT, SIG_IGN);
            ::signal(SIGTERM, SIG_IGN);
            ::signal(SIGHUP, SIG_IGN);
            ::setpgid(0, 0);
            ::dup2(ends[0], 0);
            ::execl("/bin/sh", "sh", "-c", script.constData(), static_cast<char *>(nullptr));
            ::_exit(127);
        }
        ::close(ends[0]);
        if (pid < 0) {
            ::close(ends[1]);
            m_error = QStringLiteral("cannot start the watchdog");
            return false;
        }
        m_watchdog = pid;
        m_watchdogPipe = ends[1];
        return true;
    }

    void tearDown()
    {
        if (m_watchdog <= 0)
            return;
        ::close(m_watchdogPipe); // the watchdog cleans up now
        ::waitpid(m_watchdog, nullptr, 0);
        m_watchdog = -1;
    }

    QString m_namespace, m_hostSide, m_farSide, m_subnet, m_error;
    pid_t m_watchdog = -1;
    int m_watchdogPipe = -1;
};

#pragma once
// Small file systems for tests that need a folder that is read only or full:
// a tmpfs mounted in a mount namespace of the test process's own, so that
// nothing of it is seen outside the process or outlives it. It takes root
// (CAP_SYS_ADMIN); elsewhere Available() is false and such cases skip.
//
//   int main(int argc, char **argv) {
//       privatemount::EnterOwnNamespace(); // first, while there is one thread
//       ...
//   }
//   if (!privatemount::Available()) QSKIP(...);
//   QCOMPARE(privatemount::MountTmpfs(folder, 64 * 1024), QString());

#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>

namespace privatemount {

inline bool &available()
{
    static bool value = false;
    return value;
}

// Must run before any thread starts (unshare refuses a process that shares
// its file system facts with threads). Once is enough.
inline bool EnterOwnNamespace()
{
    if (!available())
        available() = ::unshare(CLONE_NEWNS) == 0 && ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return available();
}

// Every test that includes this header enters its namespace before main(),
// while the process has one thread.
inline const bool EnteredBeforeMain = EnterOwnNamespace();

inline bool Available() { return available(); }

inline QString lastError(const char *what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

// A tmpfs of that many bytes at folder (made when missing), owned by the
// process's user, mode 0700.
inline QString MountTmpfs(const QString &folder, qint64 bytes)
{
    if (!Available())
        return QStringLiteral("no mount namespace of our own");
    if (!QDir().mkpath(folder))
        return QStringLiteral("cannot make ") + folder;
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) != 0)
        return lastError("mount");
    return {};
}

inline QString RemountReadOnly(const QString &folder)
{
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) != 0)
        return lastError("remount");
    return {};
}

inline void Unmount(const QString &folder) { ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH); }

// One tmpfs for the length of a test case, unmounted when it goes.
class Tmpfs {
public:
    Tmpfs(const QString &folder, qint64 bytes) : m_folder(folder), m_error(MountTmpfs(folder, bytes)) {}
    ~Tmpfs()
    {
        if (isMounted())
            Unmount(m_folder);
    }
    Tmpfs(const Tmpfs &) = delete;
    Tmpfs &operator=(const Tmpfs &) = delete;

    bool isMounted() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    // What is on it stays; nothing more can be written.
    bool makeReadOnly() { return isMounted() && RemountReadOnly(m_folder).isEmpty(); }

private:
    QString m_folder;
    QString m_error;
};

} // namespace privatemount

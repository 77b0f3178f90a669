#include "store/DeadPeer.h"

#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

namespace fb {

namespace {

// The socket's inode, or 0 when fd is not a TCP socket.
quint64 tcpSocketId(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode))
        return 0;
    int protocol = 0;
    socklen_t length = sizeof protocol;
    if (::getsockopt(fd, SOL_SOCKET, SO_PROTOCOL, &protocol, &length) != 0 || protocol != IPPROTO_TCP)
        return 0;
    return quint64(st.st_ino);
}

void setOption(int fd, int level, int name, int value)
{
    ::setsockopt(fd, level, name, &value, sizeof value); // best effort: an old kernel keeps its timing
}

// Calls f(fd, id) for every TCP socket open in this process.
template <class F>
void forEachTcpSocket(F &&f)
{
    DIR *dir = ::opendir("/proc/self/fd");
    if (!dir)
        return;
    while (const dirent *entry = ::readdir(dir)) {
        char *end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || fd == ::dirfd(dir))
            continue;
        if (const quint64 id = tcpSocketId(int(fd)))
            f(int(fd), id);
    }
    ::closedir(dir);
}

} // namespace

QList<quint64> OpenTcpSockets()
{
    QList<quint64> sockets;
    forEachTcpSocket([&](int, quint64 id) { sockets << id; });
    return sockets;
}

void WatchForDeadPeer(const QList<quint64> &before, int seconds)
{
    if (seconds <= 0)
        return;
    // Probes start after two fifths of the time and three unanswered ones,
    // a fifth apart, end it: 20 + 3 x 10 = 50 s for 50.
    const int idle = std::max(1, seconds * 2 / 5);
    const int interval = std::max(1, seconds / 5);
    forEachTcpSocket([&](int fd, quint64 id) {
        if (before.contains(id))
            return;
        setOption(fd, SOL_SOCKET, SO_KEEPALIVE, 1);
        setOption(fd, IPPROTO_TCP, TCP_KEEPIDLE, idle);
        setOption(fd, IPPROTO_TCP, TCP_KEEPINTVL, interval);
        setOption(fd, IPPROTO_TCP, TCP_KEEPCNT, 3);
        setOption(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, seconds * 1000);
    });
}

} // namespace fb

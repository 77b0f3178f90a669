/*
 * Checks whether a database server answers on its TCP port before the client connects. ProbeServer
 * resolves the host and service, using port 3050 when the service is empty or the system does not
 * know the service name. It then tries each address in turn with a non-blocking connect until one
 * accepts or the shared deadline passes. Acceptance by any address wins, then a refusal by any
 * address, and otherwise the answer is Silent.
 */
#include "store/ServerProbe.h"

#include <QDeadlineTimer>

#include <algorithm>
#include <cerrno>

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fb {

namespace {

constexpr char DefaultPort[] = "3050"; // the client's "gds_db"

// One address: Accepts, Refuses or Silent within the deadline.
ServerAnswer tryAddress(const addrinfo &address, const QDeadlineTimer &deadline)
{
    // The socket is non-blocking, so connect returns at once and poll bounds the wait against the
    // deadline instead of the system's TCP retries.
    const int fd = ::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                            address.ai_protocol);
    if (fd < 0)
        return ServerAnswer::Silent;
    ServerAnswer answer = ServerAnswer::Silent;
    if (::connect(fd, address.ai_addr, address.ai_addrlen) == 0) {
        answer = ServerAnswer::Accepts;
    } else if (errno == ECONNREFUSED) {
        answer = ServerAnswer::Refuses;
    } else if (errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        int ready = 0;
        do {
            // The remaining time is clamped at zero, and after a signal poll is restarted with the
            // time then left.
            ready = ::poll(&p, 1, int(std::max<qint64>(0, deadline.remainingTime())));
        } while (ready < 0 && errno == EINTR);
        int error = 0;
        socklen_t length = sizeof error;
        // Being writable only means the attempt finished: SO_ERROR tells a connection from a
        // refusal. Any other error, a poll timeout or a failed getsockopt counts as Silent.
        if (ready > 0 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0)
            answer = error == 0 ? ServerAnswer::Accepts
                     : error == ECONNREFUSED ? ServerAnswer::Refuses
                                             : ServerAnswer::Silent;
    }
    ::close(fd);
    return answer;
}

} // namespace

std::optional<ServerPort> ServerOf(const QByteArray &databaseName)
{
    const ServerName name = ParseServerName(databaseName);
    if (!name.onServer)
        return std::nullopt;
    return ServerPort{name.host, name.service, name.family};
}

ServerAnswer ProbeServer(const ServerPort &server, int seconds)
{
    addrinfo hints{};
    hints.ai_family = server.family == AddressFamily::IPv4   ? AF_INET
                      : server.family == AddressFamily::IPv6 ? AF_INET6
                                                             : AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *list = nullptr;
    const QByteArray service = server.service.isEmpty() ? QByteArray(DefaultPort) : server.service;
    int rc = ::getaddrinfo(server.host.constData(), service.constData(), &hints, &list);
    // Only an unknown service name is retried. A host that cannot be resolved ends as Silent
    // below.
    if (rc == EAI_SERVICE) // a service name this system does not list: the client's default port
        rc = ::getaddrinfo(server.host.constData(), DefaultPort, &hints, &list);
    if (rc != 0 || !list)
        return ServerAnswer::Silent;
    // One deadline covers all addresses: with 5 seconds, a first address silent for the whole 5
    // seconds leaves no time for the next one.
    const QDeadlineTimer deadline(qint64(seconds) * 1000);
    bool refused = false;
    bool accepted = false;
    for (const addrinfo *a = list; a && !accepted && !deadline.hasExpired(); a = a->ai_next) {
        const ServerAnswer answer = tryAddress(*a, deadline);
        accepted = answer == ServerAnswer::Accepts;
        refused = refused || answer == ServerAnswer::Refuses;
    }
    ::freeaddrinfo(list);
    // A refusal by any address outranks silence.
    return accepted ? ServerAnswer::Accepts : refused ? ServerAnswer::Refuses : ServerAnswer::Silent;
}

} // namespace fb

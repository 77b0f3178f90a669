#pragma once
// A TCP relay for benchmarks: listens on a loopback port, passes every
// connection on to a server, and counts the round trips the client makes
// through it. A round trip is one turn of the conversation: the client
// sends after the server last spoke (or first), then waits for an answer.
// Bytes sent in several segments in one turn count once, so the figure is
// what a link's latency multiplies, whatever the packet sizes.
//
// It can also be the slow link itself: setRoundTrip delays what passes each
// way by half the round-trip time, in order, for kernels without netem. The
// delay is then per turn as on a real link; the TCP handshake and the
// window's pacing of large transfers are not slowed.

#include <QtGlobal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <string>
#include <thread>
#include <vector>

class CountingRelay {
public:
    // Passes connections on to host:port (IPv4 numbers).
    CountingRelay(const std::string &host, int port) : m_host(host), m_port(port) {}
    ~CountingRelay() { stop(); }

    // Listens on 127.0.0.1 at a free port; false when it cannot.
    bool start()
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        if (m_listen < 0)
            return false;
        const int one = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (::bind(m_listen, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(m_listen, 16) != 0
            || ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&addr), &len) != 0)
            return false;
        m_localPort = ntohs(addr.sin_port);
        m_running = true;
        m_thread = std::thread([this] { loop(); });
        return true;
    }

    void stop()
    {
        if (!m_running)
            return;
        m_running = false;
        m_thread.join();
        for (Pair &p : m_pairs) {
            ::close(p.client);
            ::close(p.server);
        }
        m_pairs.clear();
        ::close(m_listen);
    }

    // Delays everything passed on by half of this each way; 0 passes at once.
    void setRoundTrip(double milliseconds) { m_oneWayMicroseconds = qint64(milliseconds * 500.0); }

    int port() const { return m_localPort; }
    qint64 roundTrips() const { return m_turns; }
    qint64 connections() const { return m_connections; }
    qint64 bytesToServer() const { return m_up; }
    qint64 bytesToClient() const { return m_down; }

private:
    using Clock = std::chrono::steady_clock;
    struct Chunk {
        Clock::time_point due;
        std::string bytes;
    };
    struct Pair {
        int client = -1;
        int server = -1;
        bool serverSpokeLast = true; // so the client's first bytes open a turn
        bool clientEnded = false, serverEnded = false, broken = false;
        std::deque<Chunk> toServer, toClient;
    };

    int connectToServer() const
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(quint16(m_port));
        ::inet_pton(AF_INET, m_host.c_str(), &addr.sin_addr);
        if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0) {
            const int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            return fd;
        }
        if (fd >= 0)
            ::close(fd);
        return -1;
    }

    // Takes what is waiting on from into the queue, due after the one-way
    // delay; false when that side ended.
    bool take(int from, std::deque<Chunk> &queue, std::atomic<qint64> &bytes)
    {
        char buffer[65536];
        const ssize_t n = ::recv(from, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        const auto oneWay = std::chrono::microseconds(m_oneWayMicroseconds.load());
        queue.push_back({Clock::now() + oneWay, std::string(buffer, size_t(n))});
        bytes += n;
        return true;
    }

    // Sends what is due; false when the other side is gone.
    static bool flush(std::deque<Chunk> &queue, int to, Clock::time_point now)
    {
        while (!queue.empty() && queue.front().due <= now) {
            const std::string &b = queue.front().bytes;
            for (size_t sent = 0; sent < b.size();) {
                const ssize_t k = ::send(to, b.data() + sent, b.size() - sent, MSG_NOSIGNAL);
                if (k <= 0)
                    return false;
                sent += size_t(k);
            }
            queue.pop_front();
        }
        return true;
    }

    // How long poll may sleep: until the next chunk falls due, 100 ms at most.
    timespec sleepTime(Clock::time_point now) const
    {
        auto wait = std::chrono::nanoseconds(std::chrono::milliseconds(100));
        for (const Pair &p : m_pairs)
            for (const std::deque<Chunk> *q : {&p.toServer, &p.toClient})
                if (!q->empty())
                    wait = std::min(wait, std::max(std::chrono::nanoseconds(0),
                                                   std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                       q->front().due - now)));
        return {time_t(wait.count() / 1000000000), long(wait.count() % 1000000000)};
    }

    void serve(Pair &p, short fromClient, short fromServer)
    {
        if (!p.clientEnded && (fromClient & (POLLIN | POLLHUP | POLLERR))) {
            if (p.serverSpokeLast)
                ++m_turns;
            p.serverSpokeLast = false;
            p.clientEnded = !take(p.client, p.toServer, m_up);
        }
        if (!p.serverEnded && (fromServer & (POLLIN | POLLHUP | POLLERR))) {
            p.serverSpokeLast = true;
            p.serverEnded = !take(p.server, p.toClient, m_down);
        }
        const Clock::time_point now = Clock::now();
        if (!flush(p.toServer, p.server, now) || !flush(p.toClient, p.client, now))
            p.broken = true;
    }

    void loop()
    {
        while (m_running) {
            std::vector<pollfd> fds{{m_listen, POLLIN, 0}};
            for (const Pair &p : m_pairs) {
                // An ended side is left out: it would wake poll for ever.
                fds.push_back({p.clientEnded ? -1 : p.client, POLLIN, 0});
                fds.push_back({p.serverEnded ? -1 : p.server, POLLIN, 0});
            }
            const timespec sleep = sleepTime(Clock::now());
            if (::ppoll(fds.data(), nfds_t(fds.size()), &sleep, nullptr) < 0)
                continue;
            std::vector<size_t> closed;
            for (size_t i = 0; i < m_pairs.size(); ++i) {
                Pair &p = m_pairs[i];
                serve(p, fds[1 + 2 * i].revents, fds[2 + 2 * i].revents);
                const bool drained = p.toServer.empty() && p.toClient.empty();
                if (p.broken || ((p.clientEnded || p.serverEnded) && drained))
                    closed.push_back(i);
            }
            for (auto it = closed.rbegin(); it != closed.rend(); ++it) {
                ::close(m_pairs[*it].client);
                ::close(m_pairs[*it].server);
                m_pairs.erase(m_pairs.begin() + long(*it));
            }
            if (fds[0].revents & POLLIN) {
                const int client = ::accept(m_listen, nullptr, nullptr);
                if (client < 0)
                    continue;
                const int one = 1;
                ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                const int server = connectToServer();
                if (server < 0) {
                    ::close(client);
                    continue;
                }
                ++m_connections;
                Pair pair;
                pair.client = client;
                pair.server = server;
                m_pairs.push_back(std::move(pair));
            }
        }
    }

    std::string m_host;
    int m_port;
    int m_listen = -1;
    int m_localPort = 0;
    std::atomic<bool> m_running{false};
    std::thread m_thread;
    std::vector<Pair> m_pairs;
    std::atomic<qint64> m_oneWayMicroseconds{0};
    std::atomic<qint64> m_turns{0}, m_connections{0}, m_up{0}, m_down{0};
};

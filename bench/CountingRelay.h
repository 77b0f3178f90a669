#pragma once
// A TCP relay for benchmarks: listens on a loopback port, passes every
// connection on to a server, and counts the round trips the client makes
// through it. A round trip is one turn of the conversation: the client
// sends after the server last spoke (or first), then waits for an answer.
// Bytes sent in several segments in one turn count once, so the figure is
// what a link's latency multiplies, whatever the packet sizes.

#include <QtGlobal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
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

    int port() const { return m_localPort; }
    qint64 roundTrips() const { return m_turns; }
    qint64 connections() const { return m_connections; }
    qint64 bytesToServer() const { return m_up; }
    qint64 bytesToClient() const { return m_down; }

private:
    struct Pair {
        int client = -1;
        int server = -1;
        bool serverSpokeLast = true; // so the client's first bytes open a turn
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

    // Moves what is waiting on from to to; false when the connection ended.
    bool pass(int from, int to, std::atomic<qint64> &bytes)
    {
        char buffer[65536];
        const ssize_t n = ::recv(from, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        for (ssize_t sent = 0; sent < n;) {
            const ssize_t k = ::send(to, buffer + sent, size_t(n - sent), MSG_NOSIGNAL);
            if (k <= 0)
                return false;
            sent += k;
        }
        bytes += n;
        return true;
    }

    void loop()
    {
        while (m_running) {
            std::vector<pollfd> fds{{m_listen, POLLIN, 0}};
            for (const Pair &p : m_pairs) {
                fds.push_back({p.client, POLLIN, 0});
                fds.push_back({p.server, POLLIN, 0});
            }
            if (::poll(fds.data(), nfds_t(fds.size()), 100) <= 0)
                continue;
            std::vector<size_t> closed;
            for (size_t i = 0; i < m_pairs.size(); ++i) {
                Pair &p = m_pairs[i];
                const short fromClient = fds[1 + 2 * i].revents, fromServer = fds[2 + 2 * i].revents;
                bool open = true;
                if (fromClient & (POLLIN | POLLHUP | POLLERR)) {
                    if (p.serverSpokeLast)
                        ++m_turns;
                    p.serverSpokeLast = false;
                    open = pass(p.client, p.server, m_up);
                }
                if (open && (fromServer & (POLLIN | POLLHUP | POLLERR))) {
                    p.serverSpokeLast = true;
                    open = pass(p.server, p.client, m_down);
                }
                if (!open)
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
                m_pairs.push_back({client, server});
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
    std::atomic<qint64> m_turns{0}, m_connections{0}, m_up{0}, m_down{0};
};

#pragma once
// Whether a database server can be reached at all, asked before the client
// connects. The client's connect timeout only bounds the wait for the
// server's first answer: when the server's host is down or cut off, its own
// TCP connect waits for the system's retries, about two minutes (measured),
// and the window with it. One TCP connection to the server's port, opened
// and closed within the connect timeout, tells that case at once.

#include "store/ServerName.h"

#include <QByteArray>

#include <optional>

namespace fb {

// The server a database name points at, as ParseServerName reads it;
// nothing for a local name.
struct ServerPort {
    QByteArray host;
    QByteArray service; // empty: the client's default port
    AddressFamily family = AddressFamily::Any;
};
std::optional<ServerPort> ServerOf(const QByteArray &databaseName);

enum class ServerAnswer { Accepts, Refuses, Silent };
ServerAnswer ProbeServer(const ServerPort &server, int seconds);

} // namespace fb

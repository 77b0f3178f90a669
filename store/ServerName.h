#pragma once
// How the database client reads a database name (the host setting
// "serverName", or the alias a connection file names): a server to reach
// over TCP, with its port and the database's name there, or a local name the
// embedded engine opens. Everything that looks at a database name asks this
// one parser, so the store's own checks (can the server be found, does its
// port answer) see the name exactly as the client will.
//
// The forms, as the client here reads them (measured):
//   host:/path  host/3051:/path  host/gds_db:/path      a server, port or service
//   [::1]:/path  [::1]/3051:/path                       an IPv6 address in brackets
//   inet://host/path  inet://host:3051//abs/path         the URL form; the path is
//   inet4://...  inet6://...                            what follows the first '/'
//   inet:///path  inet://alias                          no host: localhost
//   /path, alias, [::1]  serwer:                        local (no ':' splits a
//                                                       server from a file name)
// The client on this system knows no "xnet://" or "wnet://" and no drive
// letters (only its Windows build does): "xnet://x" and "C:\path" name the
// servers "xnet" and "C", as the client then tries them.

#include <QByteArray>

namespace fb {

enum class AddressFamily { Any, IPv4, IPv6 };

struct ServerName {
    bool onServer = false;
    QByteArray host;     // without brackets; empty for a local name
    QByteArray service;  // a port number or a service name; empty for the client's default
    AddressFamily family = AddressFamily::Any; // inet4:// and inet6:// choose one
    QByteArray path;     // the database's name on the server, or the whole local name

    bool operator==(const ServerName &) const = default;
};

ServerName ParseServerName(const QByteArray &name);

// True for an IPv6 address such as "::1" (as ServerName::host holds it).
bool IsIPv6Literal(const QByteArray &host);

} // namespace fb

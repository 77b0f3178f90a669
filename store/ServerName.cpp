#include "store/ServerName.h"

#include <arpa/inet.h>
#include <netinet/in.h>

namespace fb {

namespace {

constexpr char Localhost[] = "localhost"; // where the URL form without a host goes

// A node as the client takes it apart: "host", "host/service",
// "[address]" or "[address]/service".
ServerName server(const QByteArray &node, const QByteArray &path, AddressFamily family)
{
    ServerName s;
    s.onServer = true;
    s.family = family;
    s.path = path;
    qsizetype hostEnd = node.size();
    qsizetype after = node.size();
    if (node.startsWith('[') && node.indexOf(']') > 0) {
        hostEnd = node.indexOf(']');
        s.host = node.mid(1, hostEnd - 1);
        after = hostEnd + 1;
        if (after < node.size() && node.at(after) == '/')
            s.service = node.mid(after + 1);
        return s;
    }
    if (const qsizetype slash = node.indexOf('/'); slash >= 0) {
        hostEnd = slash;
        s.service = node.mid(slash + 1);
    }
    s.host = node.left(hostEnd);
    return s;
}

// "inet://host[:port]/path": the host ends at the first '/', the port
// follows the first ':' after an address in brackets. Nothing when the name
// is not of this protocol or leaves no path.
bool fromUrl(const QByteArray &name, const char *prefix, AddressFamily family, ServerName &out)
{
    if (!name.startsWith(prefix))
        return false;
    const QByteArray rest = name.mid(qsizetype(qstrlen(prefix)));
    QByteArray node, path = rest;
    const qsizetype slash = rest.indexOf('/');
    if (slash > 0) {
        node = rest.left(slash);
        path = rest.mid(slash + 1);
        const qsizetype from = node.startsWith('[') ? qMax<qsizetype>(node.indexOf(']'), 0) : 0;
        if (const qsizetype colon = node.indexOf(':', from); colon >= 0)
            node[colon] = '/';
    }
    if (path.isEmpty())
        return false; // the client then reads the whole name the other way
    out = server(node.isEmpty() ? QByteArray(Localhost) : node, path, family);
    return true;
}

// "node:path": the node ends at the first ':' (after the ']' of a bracketed
// address); a name with nothing before or after it is local.
bool fromNodeAndPath(const QByteArray &name, ServerName &out)
{
    qsizetype colon = -1;
    if (name.startsWith('[')) {
        const qsizetype bracket = name.indexOf(']');
        if (bracket < 0 || bracket == name.size() - 1)
            return false;
        colon = name.indexOf(':', bracket + 1);
    } else {
        colon = name.indexOf(':');
    }
    if (colon <= 0 || colon == name.size() - 1)
        return false;
    out = server(name.left(colon), name.mid(colon + 1), AddressFamily::Any);
    return true;
}

} // namespace

ServerName ParseServerName(const QByteArray &name)
{
    ServerName s;
    if (fromUrl(name, "inet4://", AddressFamily::IPv4, s) || fromUrl(name, "inet6://", AddressFamily::IPv6, s)
        || fromUrl(name, "inet://", AddressFamily::Any, s) || fromNodeAndPath(name, s)) {
        return s;
    }
    s.path = name;
    return s;
}

bool IsIPv6Literal(const QByteArray &host)
{
    in6_addr address{};
    return ::inet_pton(AF_INET6, host.constData(), &address) == 1;
}

} // namespace fb

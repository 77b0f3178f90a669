#pragma once
// Noticing a server that has gone from the network (host down, cable out,
// a router lost). The database client marks its sockets for TCP keepalive
// but leaves the system's timing, two hours before the first probe, and sent
// data may wait a quarter of an hour for an acknowledgement; the window would
// freeze that long. Its own dummy packets are sent into the same void and
// change nothing (measured). So the client's sockets get a shorter timing.
//
// A server process that is alive but stopped still has its system
// acknowledge everything; no socket setting notices that. The statement
// timeout and the user's "Przerwij" bound that wait (StatementThread.h).

#include <QList>
#include <QtGlobal>

namespace fb {

// The TCP sockets this process has open, each by its inode number: a
// descriptor number may be given again to a new socket as soon as an old
// one closes, the inode never.
QList<quint64> OpenTcpSockets();

// Gives every TCP socket opened since `before` keepalive probes that declare
// a silent peer dead after about `seconds`, and the same limit for sent data
// that stays unacknowledged. The client then reports a network error instead
// of waiting.
void WatchForDeadPeer(const QList<quint64> &before, int seconds);

} // namespace fb

#pragma once
// The limits that keep one bad blob, one silent server or one idle desk from
// freezing or exhausting the program. Read from the host's settings at start
// (ReadStoreLimits in ConnectionSettings.h); the built-in values hold until
// then.

#include <QtGlobal>

struct StoreLimits {
    // The most bytes a blob may hold, stored or unpacked.
    qint64 blobCeilingBytes = 64LL * 1024 * 1024;
    // How long connecting waits for a server's answer.
    int connectTimeoutSeconds = 15;
    // How long a statement waits for a row another client holds.
    int lockTimeoutSeconds = 10;
    // How long without user input before an open shared transaction is
    // committed; 0 never.
    int idleCommitSeconds = 60;
    // How long the window waits for a server's answer to one call (a
    // statement, a commit, connecting) before the connection is abandoned.
    int statementTimeoutSeconds = 60;
    // How long a server that has gone from the network (host down, cable
    // out) takes to be noticed: TCP keepalive probes while idle, and the
    // longest time sent data may stay unacknowledged.
    int deadPeerSeconds = 50;
    // The most the snippet texts kept on this desk may take
    // (store/ContentCache.h); 0 keeps none.
    qint64 contentCacheBytes = 256LL * 1024 * 1024;
};

const StoreLimits &CurrentStoreLimits();
void SetStoreLimits(const StoreLimits &limits);

/*
 * Turns SIGTERM into a Qt signal. The handler writes one byte into a non-blocking Unix socket
 * pair, and a socket notifier on the other end wakes the event loop. readSignal then empties the
 * socket and emits terminationRequested. The pair is static process state, so a second object
 * finds it open and installs nothing.
 */
#include "app/TerminationSignal.h"

#include "store/mojeDB.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalSockets[2] = {-1, -1}; // [0] written by the handler, [1] read by the loop

extern "C" void onTermination(int)
{
    // errno is saved and restored because write may change it under the code the signal
    // interrupted.
    const int saved = errno;
    const char byte = 1;
    // Non-blocking: a full socket already holds a request, which is enough.
    [[maybe_unused]] const ssize_t written = ::write(signalSockets[0], &byte, 1);
    errno = saved;
}

} // namespace

TerminationSignal::TerminationSignal(QObject *parent) : QObject(parent)
{
    // An open pair means another object holds the handler, so this one stays uninstalled.
    if (signalSockets[0] >= 0
        || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalSockets) != 0) {
        qWarning("SIGTERM: no socket pair");
        return;
    }
    m_notifier = new QSocketNotifier(signalSockets[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignal::readSignal);

    struct sigaction action = {};
    action.sa_handler = onTermination;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    m_installed = ::sigaction(SIGTERM, &action, nullptr) == 0;
    LeaveTerminationToProgram(m_installed);
}

TerminationSignal::~TerminationSignal()
{
    if (m_installed) {
        LeaveTerminationToProgram(false);
        struct sigaction action = {};
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGTERM, &action, nullptr);
    }
    if (m_notifier) { // the sockets are this object's
        delete m_notifier;
        ::close(signalSockets[0]);
        ::close(signalSockets[1]);
        signalSockets[0] = signalSockets[1] = -1;
    }
}

void TerminationSignal::readSignal()
{
    char bytes[16];
    // The socket is read until it is empty, which a non-blocking read reports by failing. Several
    // signals in a row therefore lead to one emit.
    while (::read(signalSockets[1], bytes, sizeof bytes) > 0) {
    }
    emit terminationRequested();
}

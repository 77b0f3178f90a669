#pragma once
// SIGTERM (the session ending, a system shutdown, kill) asks the program to
// close as the host's close does: the document with unsaved edits is kept
// for recovery, the host is told, and the program ends normally.
//
// A signal handler may do next to nothing: it writes one byte to a socket
// pair, and the event loop hears it through a socket notifier and emits
// terminationRequested(). One object at a time; the default action comes
// back when it goes.

#include <QObject>

class QSocketNotifier;

class TerminationSignal : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignal(QObject *parent = nullptr);
    ~TerminationSignal() override;

    // The handler is in place.
    bool isInstalled() const { return m_installed; }

signals:
    void terminationRequested();

private:
    void readSignal();

    QSocketNotifier *m_notifier = nullptr;
    bool m_installed = false;
};

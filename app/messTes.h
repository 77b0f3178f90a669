#pragma once
// Host messaging: the host and its modules talk through one broadcast
// channel, a session-bus signal that carries a registered message name and
// two numbers (the word and long parameters of the host protocol).

#include <QDBusConnection>
#include <QObject>
#include <QString>

class QDBusMessage;

namespace messTes {

inline constexpr char BusPath[] = "/Tessaro";
inline constexpr char BusInterface[] = "org.norvex.Tessaro";
inline constexpr char BusMember[] = "HostMessage";

// The registered names of the host protocol that this program speaks. They
// travel as an argument because a bus member name may not start with a digit.
inline constexpr char HostNotifyMessage[] = "7E3E120F54CA679D0B17F63CC175E7EA";
inline constexpr char HostMinimizeMessage[] = "96ED27D893638B0EAA73998A08D7A98F";
inline constexpr char HostCloseMessage[] = "A61B07875D5405F9200ADA231DC0C5A7";

// This program's number in the host protocol.
inline constexpr quint16 HostProgramNumber = 7;

enum NotifyState : quint16 { StateClosing = 0, StateStarted = 1 };

// Only the low byte of the long parameter carries a host command.
inline quint8 lowByte(quint32 lparam) { return quint8(lparam & 0xFFu); }

// Readable name of a registered message, for the host stand-in's log.
QString messageLabel(const QString &registeredName);

// Sends and receives host messages on one bus connection.
class HostChannel : public QObject {
    Q_OBJECT
public:
    explicit HostChannel(const QDBusConnection &bus, QObject *parent = nullptr);
    ~HostChannel() override;

    bool isConnected() const;

    // The copy of the program number that every notification carries; 0
    // until the main window's start-up sets it.
    void setProgramNumber(quint16 number) { m_programNumber = number; }
    quint16 programNumber() const { return m_programNumber; }

    // Tells every listener that this program started (StateStarted) or is
    // closing (StateClosing). Returns once the bus has taken the signal, so a
    // process that ends right after it does not lose it.
    bool NotifyHost(const QString &registeredName, quint16 state);

    // Sends any host message with raw parameters (the host stand-in's use).
    bool send(const QString &registeredName, quint32 wparam, quint32 lparam);

    // Listens for host messages; our own signals are never reported.
    bool listen();

    // Returns once everything sent before has left this process.
    bool flush();

signals:
    void hostMessage(const QString &registeredName, quint32 wparam, quint32 lparam);

private slots:
    void onBusSignal(const QDBusMessage &message);

private:
    QDBusConnection m_bus;
    quint16 m_programNumber = 0;
    bool m_listening = false;
};

} // namespace messTes

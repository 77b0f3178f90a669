#include "app/messTes.h"

#include <QDBusMessage>
#include <QVariant>

namespace messTes {

QString messageLabel(const QString &registeredName)
{
    if (registeredName == QLatin1String(HostNotifyMessage))
        return QStringLiteral("HostNotifyMessage");
    if (registeredName == QLatin1String(HostMinimizeMessage))
        return QStringLiteral("HostMinimizeMessage");
    if (registeredName == QLatin1String(HostCloseMessage))
        return QStringLiteral("HostCloseMessage");
    return registeredName;
}

HostChannel::HostChannel(const QDBusConnection &bus, QObject *parent)
    : QObject(parent), m_bus(bus)
{
}

HostChannel::~HostChannel()
{
    if (m_listening)
        m_bus.disconnect(QString(), QLatin1String(BusPath), QLatin1String(BusInterface),
                         QLatin1String(BusMember), this, SLOT(onBusSignal(QDBusMessage)));
}

bool HostChannel::isConnected() const { return m_bus.isConnected(); }

bool HostChannel::NotifyHost(const QString &registeredName, quint16 state)
{
    // Both parameters are 16-bit values in the protocol, zero-extended.
    const quint16 number = m_programNumber;
    const quint16 lparam = quint16(number | state);
    return send(registeredName, number, lparam) && flush();
}

bool HostChannel::send(const QString &registeredName, quint32 wparam, quint32 lparam)
{
    if (!m_bus.isConnected())
        return false;
    QDBusMessage signal = QDBusMessage::createSignal(
        QLatin1String(BusPath), QLatin1String(BusInterface), QLatin1String(BusMember));
    // The receivers match the signature exactly: a signed integer here would
    // be dropped by them without a word.
    signal << registeredName << QVariant::fromValue(wparam) << QVariant::fromValue(lparam);
    return m_bus.send(signal);
}

// Messages on one connection leave in order: once the bus daemon has answered
// a call sent after the signal, the signal has left this process.
bool HostChannel::flush()
{
    const QDBusMessage ping = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId"));
    const QDBusMessage reply = m_bus.call(ping, QDBus::Block, 5000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool HostChannel::listen()
{
    if (m_listening)
        return true;
    m_listening = m_bus.connect(QString(), QLatin1String(BusPath), QLatin1String(BusInterface),
                                QLatin1String(BusMember), this, SLOT(onBusSignal(QDBusMessage)));
    return m_listening;
}

void HostChannel::onBusSignal(const QDBusMessage &message)
{
    // A process hears its own broadcasts too; the host protocol never asks a
    // program to obey itself.
    if (message.service() == m_bus.baseService())
        return;
    if (message.signature() != QLatin1String("suu"))
        return;
    const QList<QVariant> args = message.arguments();
    emit hostMessage(args.at(0).toString(), args.at(1).toUInt(), args.at(2).toUInt());
}

} // namespace messTes

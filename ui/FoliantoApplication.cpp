#include "ui/FoliantoApplication.h"

#include "store/Failure.h"
#include "ui/BusyCursor.h"
#include "ui/DialogResponder.h"
#include "ui/ServerWaitBox.h"

#include <QDebug>
#include <exception>

FoliantoApplication::FoliantoApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    // The data layer's busy pointer and its waits for the server need an
    // application to show them on.
    InstallBusyPointerHook();
    InstallServerWaitHook();
}

namespace {

int g_escaped = 0;

void showException(const QString &text)
{
    // Showing the box runs a nested loop whose events come back through
    // notify(); a failure of the box itself must not escape either.
    try {
        dialogResponder().exceptionMessage(text);
    } catch (...) {
        qWarning().noquote() << text;
    }
}

} // namespace

void ReportCurrentException()
{
    try {
        throw;
    } catch (const SilentAbort &) {
        // The command has already told the user why it stopped.
    } catch (const StoreError &e) {
        showException(e.text());
    } catch (const std::exception &e) {
        showException(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        showException(QStringLiteral("Nieznany błąd"));
    }
}

int EscapedExceptionCount() { return g_escaped; }

bool FoliantoApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // It has unwound through the toolkit's frames already.
        ++g_escaped;
        qCritical().noquote() << "An exception reached the event loop from"
                              << (receiver ? receiver->metaObject()->className() : "nothing") << "event"
                              << (event ? int(event->type()) : 0);
        ReportCurrentException();
    }
    return false;
}

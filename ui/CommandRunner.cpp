#include "ui/CommandRunner.h"

#include "store/Failure.h"
#include "store/ServerWait.h"
#include "store/mojeDB.h"
#include "ui/DialogResponder.h"

#include <QDebug>

#include <exception>

namespace {

void showFailure(const QString &text)
{
    // The box runs a nested loop; a failure of the box itself must not
    // escape the runner either.
    try {
        dialogResponder().exceptionMessage(text);
    } catch (...) {
        qWarning().noquote() << text;
    }
}

} // namespace

bool RunCommand(const std::function<void()> &command) noexcept
{
    // Events are handled while a command waits for the server (the window
    // keeps painting), but user input is held back and the box that offers
    // to stop waiting is modal; whatever else would start a command now (a
    // timer, a queued call) must not run one in the middle of another.
    if (IsWaitingForServer()) {
        qWarning("A command was not started: another one waits for the database server.");
        return false;
    }
    try {
        command();
        return true;
    } catch (const SilentAbort &) {
        // The command has already told the user why it stopped.
    } catch (const StoreError &e) {
        try {
            ReportFailure(ErrorText(e));
        } catch (...) {
            qWarning().noquote() << e.text();
        }
    } catch (const std::exception &e) {
        showFailure(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        showFailure(QStringLiteral("Nieznany błąd"));
    }
    return false;
}

#include "ui/CommandRunner.h"

#include "store/Failure.h"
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

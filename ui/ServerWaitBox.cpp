#include "ui/ServerWaitBox.h"

#include "ui/DialogResponder.h"
#include "ui/mojeDialog.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

int msUntil(const QDeadlineTimer &deadline, int most)
{
    return int(std::clamp<qint64>(deadline.remainingTime(), 0, most));
}

// Handles events until the call ends, the time passes or the deadline comes.
// User input stays queued: no command may start in the middle of another,
// and what the user typed is not lost but handled after the wait.
void handleEventsFor(ServerWait &wait, int ms)
{
    if (wait.isAnswered())
        return;
    QEventLoop loop;
    QObject::connect(&wait, &ServerWait::answered, &loop, &QEventLoop::quit);
    QTimer::singleShot(msUntil(wait.deadline(), ms), &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

void InstallServerWaitHook() { setServerWaitHook(WaitForServer); }

WaitEnd WaitForServer(ServerWait &wait)
{
    handleEventsFor(wait, ServerWaitBoxDelayMs);
    if (wait.isAnswered())
        return WaitEnd::Answered;
    if (wait.deadline().hasExpired())
        return WaitEnd::TimedOut;
    return dialogResponder().serverWait(wait);
}

WaitEnd WaitPatiently(ServerWait &wait)
{
    while (!wait.isAnswered() && !wait.deadline().hasExpired())
        handleEventsFor(wait, 60 * 60 * 1000);
    return wait.isAnswered() ? WaitEnd::Answered : WaitEnd::TimedOut;
}

QDialog *CreateServerWaitBox(QWidget *parent)
{
    auto *box = new QDialog(parent);
    box->setObjectName(QStringLiteral("ServerWaitBox"));
    box->setWindowTitle(ApplicationTitle());
    const QString text = QString::fromUtf8(ServerWaitText);
    box->setAccessibleName(text);

    auto *label = new QLabel(text, box);
    label->setObjectName(QStringLiteral("Message"));
    label->setTextFormat(Qt::PlainText);
    label->setAccessibleName(text);

    auto *stop = new QPushButton(QString::fromUtf8(ServerWaitButton), box);
    stop->setObjectName(QStringLiteral("Przerwij"));
    stop->setAccessibleName(QString::fromUtf8(ServerWaitButton));
    // The box may come up while the user types in the document: Enter or a
    // space meant for the text must not stop the wait. A click or Esc does.
    stop->setAutoDefault(false);
    stop->setFocusPolicy(Qt::NoFocus);
    // The button, Esc and the window's close all stop waiting.
    QObject::connect(stop, &QPushButton::clicked, box, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(stop);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(box);
    layout->addWidget(label);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    return box;
}

WaitEnd RunServerWaitBox(ServerWait &wait)
{
    if (wait.isAnswered())
        return WaitEnd::Answered;
    std::unique_ptr<QDialog> box(CreateServerWaitBox(QApplication::activeWindow()));
    WaitEnd end = WaitEnd::Interrupted;
    QObject::connect(&wait, &ServerWait::answered, box.get(), [&end, &box] {
        end = WaitEnd::Answered;
        box->accept();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, box.get(), [&end, &box] {
        end = WaitEnd::TimedOut;
        box->accept();
    });
    deadline.start(msUntil(wait.deadline(), std::numeric_limits<int>::max()));
    // The busy pointer the command set would say the box cannot be used.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    box->exec();
    QApplication::restoreOverrideCursor();
    return wait.isAnswered() ? WaitEnd::Answered : end;
}

/*
 * The real responder forwards each dialog to the Run* functions. dialogResponder chooses between
 * it and an installed responder held in one file-level pointer. The scoped guard saves and
 * restores that pointer, so guards nest when they are destroyed in reverse order. Store failures
 * reach ShowError through a static reporter.
 */
#include "ui/DialogResponder.h"

#include "store/Failure.h"
#include "ui/ServerWaitBox.h"

namespace {

RealDialogResponder g_real;
DialogResponder *g_current = nullptr;

// Store failures are shown as the program's error box, through the seam.
class DialogFailureReporter : public FailureReporter {
public:
    void showError(const QString &text) override { ShowError(text); }
};

// Static storage keeps the pointer given to setFailureReporter valid for the whole run of the
// program.
DialogFailureReporter g_failureReporter;

} // namespace

int RealDialogResponder::messageDialog(const QString &text, MessageKind kind, MessageButtons buttons, int x, int y)
{
    return RunMessageForm(text, kind, buttons, x, y);
}

void RealDialogResponder::showNotice(const QString &text, double seconds) { RunNotice(text, seconds); }

bool RealDialogResponder::queryText(const QString &caption, const QString &prompt, QString &value, int maxLength)
{
    return RunQueryText(caption, prompt, value, maxLength);
}

void RealDialogResponder::plainMessage(const QString &text) { RunPlainMessage(text); }

void RealDialogResponder::exceptionMessage(const QString &text) { RunExceptionMessage(text); }

WaitEnd RealDialogResponder::serverWait(ServerWait &wait) { return RunServerWaitBox(wait); }
namespace {

class QuietProgress : public ProgressBox {
public:
    // Always returning true means the work is never stopped by this box.
    bool step(int, const QString &) override { return true; }
};

} // namespace

std::unique_ptr<ProgressBox> DialogResponder::progressBox(int) { return std::make_unique<QuietProgress>(); }

std::unique_ptr<ProgressBox> RealDialogResponder::progressBox(int total)
{
    // Quick work shows no box at all.
    return RunProgressBox(total, 1000);
}

DialogResponder &dialogResponder() { return g_current ? *g_current : g_real; }

void setDialogResponder(DialogResponder *responder) { g_current = responder; }

// The previous pointer is saved before it is replaced, so the destructor restores exactly what was
// there, including null.
ScopedDialogResponder::ScopedDialogResponder(DialogResponder *responder)
    : m_previous(g_current)
{
    g_current = responder;
}

ScopedDialogResponder::~ScopedDialogResponder() { g_current = m_previous; }

void InstallDialogFailureReporter() { setFailureReporter(&g_failureReporter); }

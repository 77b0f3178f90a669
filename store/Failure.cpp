/*
 * Holds one process-wide reporter that it does not own; ReportFailure sends text to it, or to Qt's
 * warning log when none is installed.
 */
#include "store/Failure.h"

#include <QDebug>

namespace {
FailureReporter *g_reporter = nullptr;
}

void setFailureReporter(FailureReporter *reporter) { g_reporter = reporter; }

FailureReporter *failureReporter() { return g_reporter; }

void ReportFailure(const QString &text)
{
    if (g_reporter)
        g_reporter->showError(text);
    else
        qWarning().noquote() << text;
}

void AbortCommand() { throw SilentAbort(); }

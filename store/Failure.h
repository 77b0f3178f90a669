#pragma once
// How the data layer reports a failure without knowing any widget.
// The dialog room installs a reporter that shows the text in the error box;
// tests install one that records it.

#include <QString>
#include <exception>

// Ends the current user command without a message. Thrown after the failure
// has already been shown; the application's event loop ignores it.
class SilentAbort : public std::exception {
public:
    const char *what() const noexcept override { return "silent abort"; }
};

class FailureReporter {
public:
    virtual ~FailureReporter() = default;
    virtual void showError(const QString &text) = 0;
};

// The reporter in force; nullptr until one is installed. Not owned.
void setFailureReporter(FailureReporter *reporter);
FailureReporter *failureReporter();

// Shows text through the installed reporter (or on stderr when none is).
void ReportFailure(const QString &text);

// Ends the current command silently.
[[noreturn]] void AbortCommand();

#pragma once
// How the data layer reports a failure without knowing any widget.
// The dialog room installs a reporter that shows the text in the error box;
// tests install one that records it.

#include <QString>
#include <exception>
#include <stdexcept>

// Ends the current user command without a message. Thrown after the failure
// has already been shown; the application's event loop ignores it.
class SilentAbort : public std::exception {
public:
    const char *what() const noexcept override { return "silent abort"; }
};

// A failure of the data layer with a text fit to show the user (Polish where
// the text is ours, the database client's own text where it comes from there).
class StoreError : public std::runtime_error {
public:
    explicit StoreError(const QString &text, int code = 0)
        : std::runtime_error(text.toStdString()), m_text(text), m_code(code) {}
    QString text() const { return m_text; }
    int code() const { return m_code; } // the database client's error code, 0 when none
private:
    QString m_text;
    int m_code;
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

#pragma once
// How the data layer reports a failure without knowing any widget.
// The dialog room installs a reporter that shows the text in the error box;
// tests install one that records it.

#include <QList>
#include <QString>
#include <QStringList>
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
// A failure that comes from the database client also keeps what the client
// said in numbers, so that the reason can be told in Polish.
class StoreError : public std::runtime_error {
public:
    explicit StoreError(const QString &text, int code = 0)
        : std::runtime_error(text.toStdString()), m_text(text)
    {
        if (code)
            m_codes << code;
    }
    QString text() const { return m_text; }
    int code() const { return m_codes.isEmpty() ? 0 : m_codes.first(); } // 0 when none
    bool hasCode(int code) const { return m_codes.contains(code); }
    // The operating system's error number the client reported, 0 when none.
    int osError() const { return m_osError; }
    // The texts the client's message was made from (file names, operations).
    const QStringList &arguments() const { return m_arguments; }

    void setDetails(const QList<int> &codes, int osError, const QStringList &arguments)
    {
        m_codes = codes;
        m_osError = osError;
        m_arguments = arguments;
    }
    // The same failure told in other words.
    StoreError withText(const QString &text) const
    {
        StoreError e(text);
        e.setDetails(m_codes, m_osError, m_arguments);
        return e;
    }

private:
    QString m_text;
    QList<int> m_codes;
    int m_osError = 0;
    QStringList m_arguments;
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

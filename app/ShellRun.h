#pragma once
// Opening a file with the application the desktop associates with it, with a
// Polish text for every failure. Failures are numbered as the host's shell
// numbers them (over 32 is success), so callers and texts are the same on
// every desktop; here the desktop's opener (xdg-open, started as every
// program this one starts is, core/ChildProgram.h) is reduced to the
// nearest of those codes.

#include <QString>

#include <functional>

class QWidget;

// The show command for a window opened normally.
inline constexpr int SwShow = 5;

// What the shell was asked to do; empty texts mean "none".
struct ShellRequest {
    QString operation; // empty or "open": the type's default action
    QString file;
    int showCommand = SwShow;
    QString parameters;
    QString folder;    // a relative file is taken from here
};

// Carries a request out and returns a shell result code. Tests put a
// recording opener in place of the desktop's.
using ShellOpener = std::function<int(const ShellRequest &request)>;
// Installs opener; an empty one brings back the desktop's.
void SetShellOpener(ShellOpener opener);

// The desktop's opener (xdg-open): 2 when the file does not exist, 31 when
// no application opens it (the operation is not "open", or there is no
// opener to run), 42 when it was handed to the desktop. Parameters mean
// nothing to a document opener and are not passed on.
int DesktopOpen(const ShellRequest &request);

// Empty for a result over 32; otherwise the failure's text, a carriage
// return and the file name in parentheses.
QString ShellErrorText(int result, const QString &file);

// window and showCommand are for the shell's sake; the desktop places the
// viewer itself. Returns ShellErrorText of the result.
QString ShellRun(QWidget *window, const QString &operation, const QString &file, int showCommand,
                 const QString &parameters, const QString &folder);
bool ShellRunOk(QWidget *window, const QString &operation, const QString &file, int showCommand,
                const QString &parameters, const QString &folder);
// The file's default action (normally open); true when it was handed over.
bool OpenDocument(const QString &file);

// As OpenDocument, but when the file cannot be opened, fallback runs
// instead: at once when the opener fails, or later when the desktop's
// opener gives up within DesktopGiveUpSeconds of being asked (it finds no
// application for the type, or the one it starts fails at once). A viewer
// that ends with an error after that is the user's own business.
inline constexpr int DesktopGiveUpSeconds = 10;
void OpenDocumentOr(const QString &file, std::function<void()> fallback);

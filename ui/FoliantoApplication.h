#pragma once
// The application object. Commands catch their own failures (the command
// runner, ui/CommandRunner.h); notify() is the last resort for an exception
// that reached the event loop anyway: it is logged as the fault it is, then
// dropped (a SilentAbort) or shown in the toolkit's error box, and nothing
// escapes further. Creating it also installs the data layer's busy-pointer
// hook.

#include <QApplication>

class FoliantoApplication : public QApplication {
    Q_OBJECT
public:
    FoliantoApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// Shows the exception that is being handled (call from a catch block) the
// way notify() does; SilentAbort shows nothing.
void ReportCurrentException();

// How many exceptions have reached notify() since the program started: each
// is a command that is not run through the command runner.
int EscapedExceptionCount();

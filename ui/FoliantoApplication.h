#pragma once
// The application object. Every event passes through notify(), which is the
// one place where an exception thrown by an event handler ends: a SilentAbort
// (the command already told the user why) is dropped, anything else is shown
// in the toolkit's error box, and nothing escapes into the event loop.
// Creating it also installs the data layer's busy-pointer hook.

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

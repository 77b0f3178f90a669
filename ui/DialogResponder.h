#pragma once
// The one seam through which every dialog of the program passes. The program
// uses the real dialogs; command tests install a ScriptedResponder, which
// answers from a script and records what would have been shown.

#include "store/ServerWait.h"
#include "ui/mojeDialog.h"

class DialogResponder {
public:
    virtual ~DialogResponder() = default;
    // The message box; returns the modal result. x, y < 0: centred.
    virtual int messageDialog(const QString &text, MessageKind kind, MessageButtons buttons, int x, int y) = 0;
    virtual void showNotice(const QString &text, double seconds) = 0;
    // The text prompt: true and value replaced when confirmed.
    virtual bool queryText(const QString &caption, const QString &prompt, QString &value, int maxLength) = 0;
    // The toolkit's plain message box.
    virtual void plainMessage(const QString &text) = 0;
    // The error box for an exception that reached the event loop.
    virtual void exceptionMessage(const QString &text) = 0;
    // The box shown while a call to the database server takes long (its
    // text and button in ui/ServerWaitBox.h): returns once the call has
    // ended (Answered), its deadline has passed (TimedOut) or the user
    // pressed "Przerwij" (Interrupted).
    virtual WaitEnd serverWait(ServerWait &wait) = 0;
    // The progress box of long work (mojeDialog.h). A responder that does not
    // show one gives a box that shows nothing and never stops the work.
    virtual std::unique_ptr<ProgressBox> progressBox(int total);
};

// The real dialogs.
class RealDialogResponder : public DialogResponder {
public:
    int messageDialog(const QString &text, MessageKind kind, MessageButtons buttons, int x, int y) override;
    void showNotice(const QString &text, double seconds) override;
    bool queryText(const QString &caption, const QString &prompt, QString &value, int maxLength) override;
    void plainMessage(const QString &text) override;
    void exceptionMessage(const QString &text) override;
    WaitEnd serverWait(ServerWait &wait) override;
    std::unique_ptr<ProgressBox> progressBox(int total) override;
};

// The responder in force (the real one unless another is installed).
DialogResponder &dialogResponder();
// Installs a responder (not owned); nullptr brings back the real dialogs.
void setDialogResponder(DialogResponder *responder);

// Installs a responder for the lifetime of the guard, then restores the previous one.
class ScopedDialogResponder {
public:
    explicit ScopedDialogResponder(DialogResponder *responder);
    ~ScopedDialogResponder();
    ScopedDialogResponder(const ScopedDialogResponder &) = delete;
    ScopedDialogResponder &operator=(const ScopedDialogResponder &) = delete;
private:
    DialogResponder *m_previous;
};

// Makes the data layer's failures show through ShowError (and so through the
// seam). Called by the program at start and by tests.
void InstallDialogFailureReporter();

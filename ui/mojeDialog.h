#pragma once
// The program's own dialogs: a message box with a Polish title, icon and
// button captions laid out in dialog units, the one-line calls built on it,
// the transient notice and the one-line text prompt.
//
// Every call below goes through the dialog seam (ui/DialogResponder.h), so
// command tests answer them from a script without a screen.

#include <QDialog>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

class QLabel;
class QPushButton;

enum class MessageKind : quint8 { Warning = 0, Error = 1, Information = 2, Confirmation = 3, Custom = 4 };

// Bit n of a button set stands for the button of row n; the order is also the
// left-to-right order on screen.
enum MessageButton : quint16 {
    MbYes = 1 << 0,
    MbNo = 1 << 1,
    MbOK = 1 << 2,
    MbCancel = 1 << 3,
    MbAbort = 1 << 4,
    MbRetry = 1 << 5,
    MbIgnore = 1 << 6,
    MbAll = 1 << 7,
    MbNoToAll = 1 << 8,
    MbYesToAll = 1 << 9,
    MbHelp = 1 << 10,
};
using MessageButtons = quint16;
inline constexpr int MessageButtonCount = 11;

// Modal results returned by the dialogs.
enum ModalResult : int {
    MrNone = 0, MrOk = 1, MrCancel = 2, MrAbort = 3, MrRetry = 4, MrIgnore = 5,
    MrYes = 6, MrNo = 7, MrAll = 8, MrNoToAll = 9, MrYesToAll = 10,
};

// The caption table; bit is the button's row (0..10).
QString ButtonName(int bit);    // control name: "Yes", "No", "OK", ...
QString ButtonCaption(int bit); // "&Tak", "&Nie", "OK", ...
int ButtonModalResult(int bit);
QString MessageTitle(MessageKind kind); // "Uwaga", ...; Custom: the application title
QString ApplicationTitle();

// The text with its CR and CR LF line breaks as the toolkit draws breaks.
QString DisplayText(const QString &text);
// The primary screen's rectangle, and the part of it that panels leave.
QRect ScreenRect();
QRect AvailableScreenRect();
// What a window's frame and title take around the message box's client
// area, kept free when the box must fit the screen.
inline constexpr QSize MessageFrameAllowance{24, 64};

// Base width (average of A..Za..z, truncated) and height of a font.
QSize AverageCharSize(const QFont &font);

// The message box. Built by CreateMessageForm; shown by the real responder.
class TMessageForm : public QDialog {
    Q_OBJECT
public:
    explicit TMessageForm(QWidget *parent = nullptr);

    QLabel *Message = nullptr; // the label that shows the message text
    QString messageText;       // the text as given (CR LF kept), for the clipboard
    int cancelResult = -1;     // modal result of the cancel button, -1 when none
    QPushButton *defaultButton = nullptr;

    // The dialog's text for the clipboard: title, message and the buttons'
    // captions between lines of hyphens, CR LF line ends.
    QString DialogTextForClipboard() const;
    void CopyDialogText();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;
};

// Builds the message box without showing it; the caller owns it.
TMessageForm *CreateMessageForm(const QString &text, MessageKind kind, MessageButtons buttons);

int MessageDialog(const QString &text, MessageKind kind, MessageButtons buttons, int helpContext = 0);
// As MessageDialog, placed at X and/or Y when they are 0 or more.
int MessageDialogAt(const QString &text, MessageKind kind, MessageButtons buttons, int helpContext,
                    int x, int y, const QString &helpFile = QString());

// Warns and then ends the current user command silently (throws SilentAbort).
[[noreturn]] void WarnAndAbort(const QString &text);
void ShowInformation(const QString &text);
void ShowError(const QString &text);
bool AskYesNo(const QString &text);

// A blue frameless notice in the middle of the screen; returns after the time
// has passed, handling events (input, painting, other commands) meanwhile.
// Every notice is also told to Notices(), so the window can keep the last.
void ShowNotice(const QString &text, double seconds);

// Where the program hears of the notices commands flash.
class NoticeBoard : public QObject {
    Q_OBJECT
signals:
    void noticeShown(const QString &text);
};
NoticeBoard &Notices();

// Modal one-line prompt. True when confirmed with OK (value replaced by the
// typed text); false otherwise (value untouched). maxLength <= 0: no limit.
// The box holds one line (PromptBoxText): a pasted line break or tab becomes
// a blank before the length is counted.
bool QueryText(const QString &caption, const QString &prompt, QString &value, int maxLength);
// value := def, then QueryText; a cancelled prompt leaves value empty.
bool InputText(const QString &caption, const QString &prompt, const QString &def, QString &value,
               int maxLength);
// InputText with the caption "Podaj".
bool AskForText(const QString &prompt, const QString &def, int maxLength, QString &value);

// What the prompt's box keeps of text typed or pasted into it: one line
// (line breaks and tabs made blanks, store/TextUtils.h OneLineText), cut so
// that at most maxLength characters stand from its first non-blank on
// (maxLength <= 0: no limit). Leading and trailing blanks are left to the
// caller, so a blank can be typed between words.
QString PromptBoxText(const QString &text, int maxLength);

// Asks for a name (a snippet's, a schema's, a group's) with the one-line
// prompt, at most 80 characters, and gives it back as stored
// (CleanedName): one line, trimmed. Empty when cancelled or blank.
QString AskForName(const QString &prompt, const QString &initial);

// How far long work has come. The box appears once the work has taken more
// than a second, with the text, a bar and "Przerwij"; until then and
// meanwhile the window repaints and answers, and no other command can start.
class ProgressBox {
public:
    virtual ~ProgressBox() = default;
    // done of the total steps are done, and text says so. Lets the window
    // answer; false once "Przerwij" has been pressed (the caller stops and
    // undoes its work).
    virtual bool step(int done, const QString &text) = 0;
};
std::unique_ptr<ProgressBox> StartProgress(int total);
// A count as a Polish text writes it: thousands set apart by the Polish
// group separator (a no-break space), four-digit numbers too ("1 500").
QString CountText(qint64 count);

// Names as a question lists them: the first most of them, separated by
// commas, then "i <n> innych" for the rest, so a long list never makes a
// box taller than the screen.
inline constexpr int MostNamesListed = 10;
QString ListedNames(const QStringList &names, int most = MostNamesListed);

// The toolkit's plain message box: the application title, one OK button.
void ShowPlainMessage(const QString &text);

// Builds the notice window without showing it; the caller owns it.
QWidget *CreateNoticeForm(const QString &text);

// The real widgets behind the calls above, for the real responder and for
// tests of the dialogs themselves.
int RunMessageForm(const QString &text, MessageKind kind, MessageButtons buttons, int x, int y);
void RunNotice(const QString &text, double seconds);
bool RunQueryText(const QString &caption, const QString &prompt, QString &value, int maxLength);
void RunPlainMessage(const QString &text);
void RunExceptionMessage(const QString &text);
// The real progress box, appearing after delayMs.
std::unique_ptr<ProgressBox> RunProgressBox(int total, int delayMs);

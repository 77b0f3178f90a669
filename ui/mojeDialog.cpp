/*
 * Builds and runs the program's message box and routes the one-line dialog calls through
 * dialogResponder(). CreateMessageForm measures the text and the buttons in dialog units taken
 * from the font's average character size. It then fixes the window's size, and when the text does
 * not fit the screen's free area it moves the label into a scroll view. Last it adds the buttons
 * in table order and picks the default and cancel buttons. RunMessageForm shows the form modally
 * and deletes it afterwards. The caption widths in g_buttonWidths are shared by every form and
 * measured once each. The remaining helpers shape prompt text, name lists and grouped counts.
 */
#include "ui/mojeDialog.h"

#include "core/MulDiv.h"
#include "store/Failure.h"
#include "store/Tables.h"
#include "store/TextUtils.h"
#include "ui/DialogResponder.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLocale>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>

namespace {

// One row of the button table. A row's index in kButtons must equal its MessageButton bit, so the
// table's order has to follow the enum and hold exactly MessageButtonCount rows.
struct ButtonRow {
    const char *name;
    const char *caption; // UTF-8
    int result;
};

// The buttons in screen order; the row is the bit in a button set.
constexpr std::array<ButtonRow, MessageButtonCount> kButtons{{
    {"Yes", "&Tak", MrYes},
    {"No", "&Nie", MrNo},
    {"OK", "OK", MrOk},
    {"Cancel", "Anuluj", MrCancel},
    {"Abort", "&Zaniechaj", MrAbort},
    {"Retry", "Po&nów", MrRetry},
    {"Ignore", "Z&ignoruj", MrIgnore},
    {"All", "&Wszystko", MrAll},
    {"NoToAll", "Ni&e wszystko", MrNoToAll},
    {"YesToAll", "Tak w&szystko", MrYesToAll},
    {"Help", "&Pomoc", MrNone}, // does not close the dialog
}};

// Width of each button kind's caption + 8, measured once for the whole run.
std::array<int, MessageButtonCount> g_buttonWidths{};

// Opens the clipboard text, separates its title, message and button parts, and closes it.
const char *const kHyphenLine = "---------------------------\r\n"; // 27 hyphens

// *has comes back false only for Custom, and the pixmap returned then is a placeholder that the
// caller must not show.
QStyle::StandardPixmap iconFor(MessageKind kind, bool *has)
{
    *has = true;
    switch (kind) {
    case MessageKind::Warning: return QStyle::SP_MessageBoxWarning;
    case MessageKind::Error: return QStyle::SP_MessageBoxCritical;
    case MessageKind::Information: return QStyle::SP_MessageBoxInformation;
    case MessageKind::Confirmation: return QStyle::SP_MessageBoxQuestion;
    case MessageKind::Custom: break;
    }
    *has = false;
    return QStyle::SP_MessageBoxInformation;
}

} // namespace

// at() throws std::out_of_range for a bit outside 0..10, so a wrong bit never reads past the
// table.
QString ButtonName(int bit) { return QString::fromLatin1(kButtons.at(bit).name); }
QString ButtonCaption(int bit) { return QString::fromUtf8(kButtons.at(bit).caption); }
int ButtonModalResult(int bit) { return kButtons.at(bit).result; }

QString ApplicationTitle() { return QGuiApplication::applicationDisplayName(); }

QString MessageTitle(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Warning: return QStringLiteral("Uwaga");
    case MessageKind::Error: return QStringLiteral("Błąd");
    case MessageKind::Information: return QStringLiteral("Informacja");
    case MessageKind::Confirmation: return QStringLiteral("Pytanie");
    case MessageKind::Custom: break;
    }
    return ApplicationTitle();
}

// The advance of the 52 letters is divided by 52 and truncated; for example a 312-pixel run gives
// a base width of 6.
QSize AverageCharSize(const QFont &font)
{
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const QFontMetrics fm(font);
    return QSize(fm.horizontalAdvance(letters) / 52, fm.height());
}

// Line breaks as the toolkit draws them: it treats a lone CR as a space, while
// the program's messages break lines with CR (and CR LF).
QString DisplayText(const QString &text)
{
    // CR LF is replaced first so that it yields one break, not two; "a\r\nb" becomes "a\nb", while
    // a lone CR in "a\rb" becomes "a\nb" in the next step.
    QString s = text;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

QRect ScreenRect()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        return screen->geometry();
    return QRect(0, 0, 800, 600);
}

QRect AvailableScreenRect()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        return screen->availableGeometry();
    return ScreenRect();
}

TMessageForm::TMessageForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                          | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
}

// The buttons are the form's direct children in creation order, which is screen order, with their
// mnemonic '&' removed; a Yes/No box gives "Tak   Nie   " on the buttons line.
QString TMessageForm::DialogTextForClipboard() const
{
    const QString d = QString::fromLatin1(kHyphenLine);
    QString buttons;
    for (const QPushButton *b : findChildren<QPushButton *>(Qt::FindDirectChildrenOnly))
        buttons += QString(b->text()).remove(QLatin1Char('&')) + QStringLiteral("   ");
    const QString crlf = QStringLiteral("\r\n");
    return d + windowTitle() + crlf + d + messageText + crlf + d + buttons + crlf + d;
}

void TMessageForm::CopyDialogText()
{
    QApplication::beep();
    QGuiApplication::clipboard()->setText(DialogTextForClipboard());
}

static bool isCopyKey(const QKeyEvent *event)
{
    // Exactly Ctrl: Ctrl+Shift+C and Ctrl+Alt+C are left alone.
    return event->key() == Qt::Key_C && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

// Exactly Ctrl+C copies the dialog. A plain Esc closes the dialog with the cancel button's result,
// if it has one. Every other key goes to QDialog, so Enter still presses the default button.
void TMessageForm::keyPressEvent(QKeyEvent *event)
{
    if (isCopyKey(event)) {
        CopyDialogText();
        return;
    }
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (cancelResult >= 0)
            done(cancelResult);
        return; // no cancel button: Esc does nothing
    }
    QDialog::keyPressEvent(event);
}

// Closing the window from its title bar counts as Cancel.
void TMessageForm::reject() { done(MrCancel); }

namespace {

// Dialog units: h(4) is one base width and v(8) is one base height. With bx=8 and by=16, h(50)=100
// and v(14)=28.
struct Units {
    int bx, by;
    int h(int n) const { return MulDiv(n, bx, 4); }
    int v(int n) const { return MulDiv(n, by, 8); }
};

// Counts the buttons in the set and returns the widest caption width plus 8, but never less than
// minWidth. A caption is measured with the first font that needs it, and later forms reuse that
// cached width.
int measureButtons(const QFontMetrics &fm, MessageButtons buttons, int minWidth, int *count)
{
    int width = minWidth;
    *count = 0;
    for (int bit = 0; bit < MessageButtonCount; ++bit) {
        if (!(buttons & (1 << bit)))
            continue;
        ++*count;
        if (g_buttonWidths[bit] == 0)
            g_buttonWidths[bit] = fm.boundingRect(QRect(), Qt::TextSingleLine | Qt::TextShowMnemonic,
                                                  ButtonCaption(bit)).width() + 8;
        width = std::max(width, g_buttonWidths[bit]);
    }
    return width;
}

// Returns a row of kButtons. When the set holds neither OK nor Yes, the Retry row is chosen, and
// no button becomes the default unless Retry is in the set.
int defaultBit(MessageButtons b)
{
    return (b & MbOK) ? 2 : (b & MbYes) ? 0 : 5; // OK, else Yes, else Retry
}

// Cancel, else No, else OK; when none of these is in the set, cancelResult stays -1 and Esc does
// nothing.
int cancelBit(MessageButtons b)
{
    return (b & MbCancel) ? 3 : (b & MbNo) ? 1 : 2; // Cancel, else No, else OK
}

} // namespace

TMessageForm *CreateMessageForm(const QString &text, MessageKind kind, MessageButtons buttons)
{
    auto *form = new TMessageForm;
    form->setFont(QApplication::font("QMessageBox"));
    form->setLayoutDirection(QGuiApplication::layoutDirection());
    const QFontMetrics fm(form->font());
    const QSize base = AverageCharSize(form->font());
    const Units u{base.width(), base.height()};
    // With bx=8 and by=16: both margins are 16 and both spacings are 20 pixels.
    const int hMargin = u.h(8), vMargin = u.v(8), hSpacing = u.h(10), vSpacing = u.v(10);

    int count = 0;
    const int buttonWidth = measureButtons(fm, buttons, u.h(50), &count);
    const int buttonHeight = u.v(14), buttonSpacing = u.h(4);

    const QRect screen = ScreenRect();
    const QString shown = DisplayText(text);
    // Wraps at half the screen's width. A short text's bounding block is narrower than that, and
    // the box shrinks to fit it.
    const QRect block = fm.boundingRect(QRect(0, 0, screen.width() / 2, 0),
                                        Qt::TextWordWrap | Qt::TextExpandTabs, shown);
    const int tw = block.width(), th = block.height();

    bool hasIcon = false;
    const QStyle::StandardPixmap icon = iconFor(kind, &hasIcon);
    const int iconSpace = hasIcon ? hSpacing + 32 : 0;

    // The box fits the room the screen leaves (with the window's frame and
    // title): a text too large for it is shown in a scrolling view of it.
    const QRect room = AvailableScreenRect();
    const int scrollBar = form->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The width left for the text. Example: a free area 1920 wide, allowance 24, margins 2×16 and
    // icon space 20+32 leave 1812.
    const int roomWidth = std::max(0, room.width() - MessageFrameAllowance.width() - 2 * hMargin - iconSpace);
    const int roomHeight =
        std::max(0, room.height() - MessageFrameAllowance.height() - buttonHeight - vSpacing - 2 * vMargin);
    const bool scrolled = tw > roomWidth || th > roomHeight;
    int viewWidth = tw, viewHeight = th;
    if (scrolled) {
        const bool wide = tw > roomWidth;
        // A vertical scroll bar's width is always reserved, and a horizontal bar's height only
        // when the text is wider than the room. Both sides are capped at the room and kept at
        // least 1.
        viewWidth = std::max(1, std::min(tw + scrollBar, roomWidth));
        viewHeight = std::max(1, std::min(th + (wide ? scrollBar : 0), roomHeight));
    }

    int iconTextWidth = viewWidth + iconSpace, iconTextHeight = viewHeight;
    if (hasIcon)
        iconTextHeight = std::max(iconTextHeight, 32);
    // Example: two buttons 100 wide with spacing h(4)=8 give a group 208 wide.
    const int groupWidth = count == 0 ? 0 : count * buttonWidth + (count - 1) * buttonSpacing;
    const int clientWidth = std::max(iconTextWidth, groupWidth) + 2 * hMargin;
    const int clientHeight = iconTextHeight + buttonHeight + vSpacing + 2 * vMargin;
    form->setFixedSize(clientWidth, clientHeight);
    // Centred on the whole screen first; the scrolled case below re-centres within the free area
    // instead.
    form->move(screen.x() + (screen.width() - clientWidth) / 2, screen.y() + (screen.height() - clientHeight) / 2);
    if (scrolled) // centred in the room, never under a panel
        form->move(room.x() + (room.width() - clientWidth) / 2,
                   room.y() + std::max(0, (room.height() - MessageFrameAllowance.height() - clientHeight) / 2));
    form->setWindowTitle(MessageTitle(kind));

    if (hasIcon) {
        auto *image = new QLabel(form);
        image->setObjectName(QStringLiteral("Image"));
        image->setGeometry(hMargin, vMargin, 32, 32);
        image->setPixmap(form->style()->standardIcon(icon, nullptr, form).pixmap(32, 32));
    }

    auto *label = new QLabel;
    label->setObjectName(QStringLiteral("Message"));
    label->setTextFormat(Qt::PlainText); // a message is never markup
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setText(shown);
    // The label starts after the icon space and the left margin, and in right-to-left layout it is
    // mirrored across the client width.
    int labelLeft = iconTextWidth - viewWidth + hMargin;
    if (form->layoutDirection() == Qt::RightToLeft)
        labelLeft = clientWidth - labelLeft - viewWidth;
    if (scrolled) {
        // The label keeps the full text size inside the view, so scrolling reaches every line.
        auto *view = new QScrollArea(form);
        view->setObjectName(QStringLiteral("MessageView"));
        view->setAccessibleName(QStringLiteral("Treść komunikatu"));
        view->setFrameShape(QFrame::NoFrame);
        view->setGeometry(labelLeft, vMargin, viewWidth, viewHeight);
        label->resize(tw, th);
        view->setWidget(label);
    } else {
        label->setParent(form);
        label->setGeometry(labelLeft, vMargin, tw, th);
    }
    // Message always points at the label, also when it sits inside the scroll view.
    form->Message = label;
    form->messageText = text;

    const int defBit = defaultBit(buttons), canBit = cancelBit(buttons);
    // The buttons are centred as a group and placed one vertical spacing below the icon-and-text
    // block.
    int x = (clientWidth - groupWidth) / 2;
    const int y = iconTextHeight + vMargin + vSpacing;
    for (int bit = 0; bit < MessageButtonCount; ++bit) {
        if (!(buttons & (1 << bit)))
            continue;
        auto *button = new QPushButton(ButtonCaption(bit), form);
        button->setObjectName(ButtonName(bit));
        button->setGeometry(x, y, buttonWidth, buttonHeight);
        const int result = kButtons[bit].result;
        if (result != MrNone) // Help opens no dialog of ours and leaves the box open
            QObject::connect(button, &QPushButton::clicked, form, [form, result] { form->done(result); });
        if (bit == defBit) {
            button->setDefault(true);
            button->setFocus();
            form->defaultButton = button;
            // Moves the mouse pointer to the default button's centre. This uses the position the
            // form was given above, so a later move in RunMessageForm does not follow it.
            QCursor::setPos(button->mapToGlobal(QPoint(buttonWidth / 2, buttonHeight / 2)));
        }
        // Esc ends the dialog with this result.
        if (bit == canBit)
            form->cancelResult = result;
        x += buttonWidth + buttonSpacing;
    }
    return form;
}

// A negative x or y keeps the centred coordinate. The unique_ptr deletes the form once exec()
// returns its result.
int RunMessageForm(const QString &text, MessageKind kind, MessageButtons buttons, int x, int y)
{
    std::unique_ptr<TMessageForm> form(CreateMessageForm(text, kind, buttons));
    if (x >= 0 || y >= 0)
        form->move(x >= 0 ? x : form->x(), y >= 0 ? y : form->y());
    form->raise();
    form->activateWindow();
    return form->exec();
}

// helpContext and helpFile are accepted but not used; the responder decides how the box is shown.
int MessageDialogAt(const QString &text, MessageKind kind, MessageButtons buttons, int /*helpContext*/,
                    int x, int y, const QString & /*helpFile*/)
{
    return dialogResponder().messageDialog(text, kind, buttons, x, y);
}

int MessageDialog(const QString &text, MessageKind kind, MessageButtons buttons, int helpContext)
{
    return MessageDialogAt(text, kind, buttons, helpContext, -1, -1);
}

// The warning is answered before AbortCommand ends the command, so the user always sees it first.
void WarnAndAbort(const QString &text)
{
    MessageDialog(text, MessageKind::Warning, MbOK);
    AbortCommand();
}

void ShowInformation(const QString &text) { MessageDialog(text, MessageKind::Information, MbOK); }

void ShowError(const QString &text) { MessageDialog(text, MessageKind::Error, MbOK); }

bool AskYesNo(const QString &text)
{
    return MessageDialog(text, MessageKind::Confirmation, MbYes | MbNo) == MrYes;
}

// Created on first use and shared by every caller for the rest of the run.
NoticeBoard &Notices()
{
    static NoticeBoard board;
    return board;
}

void ShowNotice(const QString &text, double seconds)
{
    // The board hears the text before the responder shows the notice.
    emit Notices().noticeShown(text);
    dialogResponder().showNotice(text, seconds);
}

bool QueryText(const QString &caption, const QString &prompt, QString &value, int maxLength)
{
    return dialogResponder().queryText(caption, prompt, value, maxLength);
}

// Unlike QueryText, a cancelled prompt clears value instead of leaving def in it.
bool InputText(const QString &caption, const QString &prompt, const QString &def, QString &value, int maxLength)
{
    value = def;
    if (QueryText(caption, prompt, value, maxLength))
        return true;
    value.clear();
    return false;
}

bool AskForText(const QString &prompt, const QString &def, int maxLength, QString &value)
{
    return InputText(QStringLiteral("Podaj"), prompt, def, value, maxLength);
}

void ShowPlainMessage(const QString &text) { dialogResponder().plainMessage(text); }

// Leading blanks are not counted toward maxLength: "  abcdef" with maxLength 3 gives "  abc".
QString PromptBoxText(const QString &text, int maxLength)
{
    QString line = OneLineText(text);
    if (maxLength <= 0)
        return line;
    qsizetype lead = 0;
    while (lead < line.size() && line.at(lead).isSpace())
        ++lead;
    line.truncate(lead + maxLength);
    return line;
}

// The result of AskForText is not checked; on cancel name is empty, and CleanedName then yields an
// empty name.
QString AskForName(const QString &prompt, const QString &initial)
{
    QString name;
    AskForText(prompt, initial, NameLength, name);
    return CleanedName(name, NameLength);
}

std::unique_ptr<ProgressBox> StartProgress(int total) { return dialogResponder().progressBox(total); }

// A most below 1 is taken as 1. Twelve names with most 10 give the first ten, then " i 2 innych".
QString ListedNames(const QStringList &names, int most)
{
    most = qMax(1, most);
    QString listed = names.mid(0, most).join(QStringLiteral(", "));
    if (names.size() > most)
        listed += QStringLiteral(" i %1 innych").arg(names.size() - most);
    return listed;
}

QString CountText(qint64 count)
{
    // The locale leaves four-digit numbers ungrouped; the box groups them
    // as Polish texts usually do.
    const QString separator = QLocale(QLocale::Polish, QLocale::Poland).groupSeparator();
    // The grouping works on the magnitude, and the minus sign is put back at the end.
    QString digits = QString::number(count < 0 ? -count : count);
    // Inserts a separator every three digits from the right: "1234567" gets one at index 4, then
    // at index 1, giving "1 234 567"; "1500" becomes "1 500".
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, separator);
    return count < 0 ? u'-' + digits : digits;
}

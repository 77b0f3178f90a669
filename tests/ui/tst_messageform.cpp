// The real message box, prompt and notice: their figures, keys and clipboard text.
#include "core/MulDiv.h"
#include "ui/DialogResponder.h"
#include "ui/mojeDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Converts dialog units to pixels: horizontal units are quarters of the average character width,
// vertical units eighths of its height. For example, with a 6×16 average character, h(8) = 12 and
// v(14) = 28.
struct Units {
    int bx, by;
    int h(int n) const { return MulDiv(n, bx, 4); }
    int v(int n) const { return MulDiv(n, by, 8); }
};

Units unitsOf(const QWidget *w)
{
    // Uses the form's own font, because the form lays itself out by that font's average character
    // size.
    const QSize s = AverageCharSize(w->font());
    return Units{s.width(), s.height()};
}

// Runs action on the modal dialog as soon as it is up.
void whenModal(std::function<void(QWidget *)> action)
{
    // The call that opens the dialog blocks in its own event loop. A zero-delay timer fires inside
    // that loop, once the dialog is the active modal widget. A failing QVERIFY here only leaves
    // the lambda.
    QTimer::singleShot(0, [action] {
        QWidget *w = QApplication::activeModalWidget();
        QVERIFY(w);
        action(w);
    });
}

void pressKey(QWidget *dialog, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // Key events go to the focused child, usually the default button, so the key is sent there as
    // a user's would be; the dialog itself is the fallback.
    QWidget *target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
    QTest::keyClick(target, key, mods);
}

// Types text key by key; QTest's own helper knows only ASCII.
void typeText(QWidget *target, const QString &text)
{
    for (QChar c : text) {
        // Key_unknown with the character as event text lets Polish letters reach the line edit as
        // typed text.
        QTest::sendKeyEvent(QTest::Press, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

QList<QPushButton *> buttonsOf(const QWidget *form)
{
    // Only direct children are counted, in child order; the tests take that as left-to-right
    // order.
    return form->findChildren<QPushButton *>(Qt::FindDirectChildrenOnly);
}

} // namespace

// Registered so that MessageKind can be a QTest data column.
Q_DECLARE_METATYPE(MessageKind)

class TestMessageForm : public QObject {
    Q_OBJECT
private slots:
    // Custom messages, plain messages and exception boxes are expected to use this display name as
    // their title.
    void initTestCase() { QGuiApplication::setApplicationDisplayName(QStringLiteral("Vellumar")); }

    void titleAndIconFollowKind_data();
    void titleAndIconFollowKind();
    void shortMessageIsNeverShorterThanIcon();
    void longMessageWrapsAtHalfScreen();
    void hugeMessageFitsTheScreen_data();
    void hugeMessageFitsTheScreen();
    void namesListedAtMostTen_data();
    void namesListedAtMostTen();
    void buttonsShareOneWidth_data();
    void buttonsShareOneWidth();
    void enterAndEscapeGiveResults_data();
    void enterAndEscapeGiveResults();
    void ctrlCCopiesDialogText();
    void messageIsNeverMarkup();
    void inputText_data();
    void inputText();
    void pastedTextIsOneLine_data();
    void pastedTextIsOneLine();
    void progressBoxCountsAndStops();
    void noticeSizeFollowsLines();
    void noticeReturnsAfterItsTimeWhileEventsRun();
};

void TestMessageForm::titleAndIconFollowKind_data()
{
    QTest::addColumn<MessageKind>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("icon");
    QTest::newRow("warning") << MessageKind::Warning << "Uwaga" << true;
    QTest::newRow("error") << MessageKind::Error << "Błąd" << true;
    QTest::newRow("information") << MessageKind::Information << "Informacja" << true;
    QTest::newRow("confirmation") << MessageKind::Confirmation << "Pytanie" << true;
    // A custom message takes the application's display name as its title and has no icon label at
    // all.
    QTest::newRow("custom") << MessageKind::Custom << "Vellumar" << false;
}

void TestMessageForm::titleAndIconFollowKind()
{
    QFETCH(MessageKind, kind);
    QFETCH(QString, title);
    QFETCH(bool, icon);
    std::unique_ptr<TMessageForm> form(CreateMessageForm(QStringLiteral("Treść"), kind, MbOK));
    QCOMPARE(form->windowTitle(), title);
    auto *image = form->findChild<QLabel *>(QStringLiteral("Image"));
    QCOMPARE(image != nullptr, icon);
    const Units u = unitsOf(form.get());
    // With an icon the text starts after the left margin, the 32-pixel icon and a 10-unit gap. At
    // h = 6 px per unit that is 12 + 32 + 20 = 64. Without an icon it starts at the margin alone.
    const int textLeft = icon ? u.h(8) + 32 + u.h(10) : u.h(8);
    QCOMPARE(form->Message->x(), textLeft);
    if (icon) {
        QCOMPARE(image->geometry(), QRect(u.h(8), u.v(8), 32, 32));
        QVERIFY(!image->pixmap().isNull());
    }
}

void TestMessageForm::shortMessageIsNeverShorterThanIcon()
{
    std::unique_ptr<TMessageForm> form(CreateMessageForm(QStringLiteral("Zapisano."), MessageKind::Information, MbOK));
    const Units u = unitsOf(form.get());
    const int th = form->Message->height();
    // One line of text is shorter than the icon, so the icon sets the height of the top block.
    QVERIFY(th < 32);
    // icon-and-text height is 32, not the one line of text
    QCOMPARE(form->height(), 32 + u.v(14) + u.v(10) + 2 * u.v(8));
    QCOMPARE(form->Message->geometry().top(), u.v(8));
    QPushButton *ok = form->findChild<QPushButton *>(QStringLiteral("OK"));
    QVERIFY(ok);
    // The buttons sit below the 32-pixel block, the top margin and a 10-unit gap, not below the
    // short label.
    QCOMPARE(ok->y(), 32 + u.v(8) + u.v(10));
    QCOMPARE(form->Message->text(), QStringLiteral("Zapisano."));
}

void TestMessageForm::longMessageWrapsAtHalfScreen()
{
    const QString text = QStringLiteral("Zażółć gęślą jaźń, ").repeated(40);
    std::unique_ptr<TMessageForm> form(CreateMessageForm(text, MessageKind::Error, MbOK));
    const Units u = unitsOf(form.get());
    const int half = ScreenRect().width() / 2;
    const QFontMetrics fm(form->font());
    // The text is wider than half the screen, so it must wrap.
    QVERIFY(fm.horizontalAdvance(text) > half);
    const QRect label = form->Message->geometry();
    // The label is at most half the screen wide and loses less than the width of "Zażółć gęślą ".
    // The wrap therefore falls at a word break close to the limit.
    QVERIFY2(label.width() <= half && label.width() > half - fm.horizontalAdvance(QStringLiteral("Zażółć gęślą ")),
             qPrintable(QString::number(label.width())));
    QVERIFY(label.height() >= 3 * fm.height());
    // Width is label + gap + icon + two margins; height is label + button + gap + two margins, the
    // same sums as for the short message.
    QCOMPARE(form->width(), label.width() + u.h(10) + 32 + 2 * u.h(8));
    QCOMPARE(form->height(), label.height() + u.v(14) + u.v(10) + 2 * u.v(8));
    // The label wraps the same way the block was measured: nothing is cut off.
    QCOMPARE(fm.boundingRect(QRect(0, 0, label.width(), 0), Qt::TextWordWrap, text).height(), label.height());
}

// A text taller or wider than the screen leaves (5,000 names, a word of
// 10,000 letters) is shown in a scrolling view: the box and its buttons stay
// on the screen, and the whole text is still in the label.
void TestMessageForm::hugeMessageFitsTheScreen_data()
{
    QTest::addColumn<QString>("text");
    QStringList names;
    for (int n = 1; n <= 5000; ++n)
        names << QStringLiteral("Pole %1").arg(n);
    QTest::newRow("tall") << QStringLiteral("Niewypełnione pola: %1. Kontynuować?").arg(names.join(QStringLiteral(", ")));
    QTest::newRow("wide") << QStringLiteral("Nieprawidłowa nazwa pola: „%1”.").arg(QString(10000, u'x'));
    // Each CR starts a new line, giving 2,000 short lines.
    QTest::newRow("many lines") << QStringLiteral("wiersz\r").repeated(2000);
}

void TestMessageForm::hugeMessageFitsTheScreen()
{
    QFETCH(QString, text);
    std::unique_ptr<TMessageForm> form(CreateMessageForm(text, MessageKind::Confirmation, MbYes | MbNo));
    const QRect room = AvailableScreenRect();
    // MessageFrameAllowance adds the window frame, so the framed window must fit the available
    // screen area, not just the client area.
    QVERIFY2(form->width() + MessageFrameAllowance.width() <= room.width()
                 && form->height() + MessageFrameAllowance.height() <= room.height(),
             qPrintable(QStringLiteral("%1 x %2").arg(form->width()).arg(form->height())));
    QVERIFY(room.contains(form->geometry()));
    for (const char *name : {"Yes", "No"}) {
        QPushButton *button = form->findChild<QPushButton *>(QLatin1String(name));
        QVERIFY(button);
        QVERIFY(form->rect().contains(button->geometry()));
    }
    auto *view = form->findChild<QScrollArea *>(QStringLiteral("MessageView"));
    QVERIFY(view);
    QVERIFY(form->rect().contains(view->geometry()));
    // The label shows the display form of the text, while messageText keeps the caller's string
    // unchanged.
    QCOMPARE(form->Message->text(), DisplayText(text));
    QCOMPARE(form->messageText, text);
}

void TestMessageForm::namesListedAtMostTen_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("most");
    QTest::addColumn<QString>("listed");
    QTest::newRow("none") << 0 << 10 << "";
    QTest::newRow("one") << 1 << 10 << "N1";
    QTest::newRow("ten") << 10 << 10 << "N1, N2, N3, N4, N5, N6, N7, N8, N9, N10";
    // At most `most` names are joined with ", ". The rest are counted in " i N innych", so 5,000
    // names give 10 listed and 4,990 counted.
    QTest::newRow("eleven") << 11 << 10 << "N1, N2, N3, N4, N5, N6, N7, N8, N9, N10 i 1 innych";
    QTest::newRow("5,000") << 5000 << 10 << "N1, N2, N3, N4, N5, N6, N7, N8, N9, N10 i 4990 innych";
    QTest::newRow("five of seven") << 7 << 5 << "N1, N2, N3, N4, N5 i 2 innych";
}

void TestMessageForm::namesListedAtMostTen()
{
    QFETCH(int, count);
    QFETCH(int, most);
    QFETCH(QString, listed);
    QStringList names;
    for (int n = 1; n <= count; ++n)
        names << QStringLiteral("N%1").arg(n);
    QCOMPARE(ListedNames(names, most), listed);
}

void TestMessageForm::buttonsShareOneWidth_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("ok") << int(MbOK) << QStringList{"OK"};
    QTest::newRow("yes no") << int(MbYes | MbNo) << QStringList{"Yes", "No"};
    // The buttons come in the form's own order (Yes, Cancel, NoToAll, YesToAll), not in the order
    // of the flags.
    QTest::newRow("long captions") << int(MbYes | MbNoToAll | MbYesToAll | MbCancel)
                                   << QStringList{"Yes", "Cancel", "NoToAll", "YesToAll"};
    QTest::newRow("abort retry ignore") << int(MbAbort | MbRetry | MbIgnore) << QStringList{"Abort", "Retry", "Ignore"};
}

void TestMessageForm::buttonsShareOneWidth()
{
    QFETCH(int, buttons);
    QFETCH(QStringList, names);
    std::unique_ptr<TMessageForm> form(CreateMessageForm(QStringLiteral("?"), MessageKind::Confirmation,
                                                         MessageButtons(buttons)));
    const Units u = unitsOf(form.get());
    const QFontMetrics fm(form->font());
    // Every button gets one width: at least 50 units, or the widest caption plus 8 pixels if that
    // is larger.
    int expected = u.h(50);
    const QList<QPushButton *> list = buttonsOf(form.get());
    QCOMPARE(list.size(), names.size());
    for (QPushButton *b : list)
        expected = std::max(expected, fm.boundingRect(QRect(), Qt::TextShowMnemonic, b->text()).width() + 8);
    // The buttons and their 4-unit gaps form one group centred in the form. Two 75-pixel buttons
    // with a 6-pixel gap make 156, so in a 300-pixel form the first starts at 72.
    const int group = int(list.size()) * expected + (int(list.size()) - 1) * u.h(4);
    int x = (form->width() - group) / 2;
    for (int i = 0; i < list.size(); ++i) {
        QCOMPARE(list[i]->objectName(), names[i]); // table order, left to right
        QCOMPARE(list[i]->geometry(), QRect(x, list[0]->y(), expected, u.v(14)));
        x += expected + u.h(4);
    }
    QVERIFY(form->width() >= group + 2 * u.h(8));
}

void TestMessageForm::enterAndEscapeGiveResults_data()
{
    QTest::addColumn<MessageKind>("kind");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");
    QTest::newRow("warning ok, enter") << MessageKind::Warning << int(MbOK) << int(Qt::Key_Return) << 1;
    // On a box with only OK, Escape gives the same result as Enter.
    QTest::newRow("warning ok, esc") << MessageKind::Warning << int(MbOK) << int(Qt::Key_Escape) << 1;
    QTest::newRow("yes no, enter") << MessageKind::Confirmation << int(MbYes | MbNo) << int(Qt::Key_Return) << 6;
    QTest::newRow("yes no, esc") << MessageKind::Confirmation << int(MbYes | MbNo) << int(Qt::Key_Escape) << 7;
    QTest::newRow("yes no cancel, esc") << MessageKind::Confirmation << int(MbYes | MbNo | MbCancel)
                                        << int(Qt::Key_Escape) << 2;
}

void TestMessageForm::enterAndEscapeGiveResults()
{
    QFETCH(MessageKind, kind);
    QFETCH(int, buttons);
    QFETCH(int, key);
    QFETCH(int, result);
    whenModal([key](QWidget *w) {
        QVERIFY(w->inherits("TMessageForm"));
        pressKey(w, Qt::Key(key));
        // A key that did not close the box must not hang the test.
        QTimer::singleShot(0, w, [w] { if (w->isVisible()) static_cast<QDialog *>(w)->done(-1); });
    });
    // MessageDialog returns only after the lambda's key press has closed the box.
    QCOMPARE(MessageDialog(QStringLiteral("Czy na pewno?"), kind, MessageButtons(buttons)), result);
}

void TestMessageForm::ctrlCCopiesDialogText()
{
    std::unique_ptr<TMessageForm> form(CreateMessageForm(QStringLiteral("Usunąć wycinek?"),
                                                         MessageKind::Confirmation, MbYes | MbNo));
    // The clipboard is preset so that a copy wrongly made by Ctrl+Shift+C would be detected.
    QGuiApplication::clipboard()->setText(QStringLiteral("przedtem"));
    QTest::keyClick(form.get(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("przedtem")); // not exactly Ctrl

    // Through the focused button, as a user would press it.
    QTest::keyClick(form->defaultButton, Qt::Key_C, Qt::ControlModifier);
    // The copied form frames title, message and button captions with dashed rules and CRLF
    // endings. Each caption is followed by three spaces, and the captions are the Polish "Tak" and
    // "Nie" although the buttons are named Yes and No.
    const QString d = QStringLiteral("---------------------------\r\n");
    QCOMPARE(QGuiApplication::clipboard()->text(),
             d + "Pytanie\r\n" + d + "Usunąć wycinek?\r\n" + d + "Tak   Nie   \r\n" + d);
    QCOMPARE(form->defaultButton->objectName(), QStringLiteral("Yes"));
}

void TestMessageForm::messageIsNeverMarkup()
{
    std::unique_ptr<TMessageForm> form(CreateMessageForm(QStringLiteral("<b>Błąd</b>:\rdrugi wiersz"),
                                                         MessageKind::Error, MbOK));
    QCOMPARE(form->Message->textFormat(), Qt::PlainText);
    // The tags stay literal because the label is plain text. The CR becomes a line feed on screen
    // but stays a CR in the clipboard text.
    QCOMPARE(form->Message->text(), QStringLiteral("<b>Błąd</b>:\ndrugi wiersz")); // CR breaks the line
    QVERIFY(form->DialogTextForClipboard().contains(QStringLiteral("<b>Błąd</b>:\rdrugi wiersz\r\n")));
}

void TestMessageForm::inputText_data()
{
    QTest::addColumn<QString>("action"); // ok, cancel, esc, close
    QTest::addColumn<QString>("typed");  // replaces the selected default when not null
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<QString>("value");
    QTest::newRow("ok keeps default") << "ok" << QString() << 80 << true << "Umowa";
    QTest::newRow("ok with typed text") << "ok" << "Aneks nr 2" << 80 << true << "Aneks nr 2";
    QTest::newRow("ok with empty text") << "ok" << "" << 80 << true << "";
    QTest::newRow("enter") << "enter" << "Żółw" << 80 << true << "Żółw";
    QTest::newRow("cancel") << "cancel" << "Aneks" << 80 << false << "";
    QTest::newRow("esc") << "esc" << QString() << 80 << false << "";
    QTest::newRow("closed window") << "close" << QString() << 80 << false << "";
    // A 10-character entry is cut to 5 characters; a limit of 0 means no limit at all, as the next
    // row shows.
    QTest::newRow("max length") << "ok" << "abcdefghij" << 5 << true << "abcde";
    QTest::newRow("no limit") << "ok" << QString(300, QLatin1Char('x')) << 0 << true << QString(300, QLatin1Char('x'));
}

void TestMessageForm::inputText()
{
    QFETCH(QString, action);
    QFETCH(QString, typed);
    QFETCH(int, maxLength);
    QFETCH(bool, confirmed);
    QFETCH(QString, value);
    QString seenTitle;
    // Capturing by reference works here because AskForText does not return until this lambda has
    // closed the dialog.
    whenModal([&](QWidget *w) {
        seenTitle = w->windowTitle();
        auto *edit = w->findChild<QLineEdit *>(QStringLiteral("Edit"));
        QVERIFY(edit);
        // The default text starts fully selected, so typing or Delete replaces it.
        QCOMPARE(edit->selectedText(), QStringLiteral("Umowa")); // all text selected
        if (!typed.isNull()) {
            // An empty but non-null string means: delete the selected default and confirm an empty
            // name.
            if (typed.isEmpty())
                QTest::keyClick(edit, Qt::Key_Delete);
            else
                typeText(edit, typed);
        }
        if (action == "ok")
            w->findChild<QPushButton *>(QStringLiteral("OK"))->click();
        else if (action == "cancel")
            w->findChild<QPushButton *>(QStringLiteral("Cancel"))->click();
        else if (action == "enter")
            QTest::keyClick(edit, Qt::Key_Return);
        else if (action == "esc")
            QTest::keyClick(edit, Qt::Key_Escape);
        else
            w->close();
    });
    // Preset so the test sees that a cancelled or closed prompt overwrites the result with an
    // empty string.
    QString result = QStringLiteral("stale");
    QCOMPARE(AskForText(QStringLiteral("Nazwa wycinka:"), QStringLiteral("Umowa"), maxLength, result), confirmed);
    QCOMPARE(result, value);
    QCOMPARE(seenTitle, QStringLiteral("Podaj"));
}

void TestMessageForm::pastedTextIsOneLine_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("value");
    const QString a40(40, QLatin1Char('a')), b40(40, QLatin1Char('b'));
    QTest::newRow("line breaks and tabs become blanks") << "Umowa\r\nnajmu\tlokalu\n" << 80 << "Umowa najmu lokalu ";
    // CRLF becomes a single blank before the length is counted: 40 + 1 + 39 = 80 characters.
    QTest::newRow("the length counted after that") << a40 + "\r\n" + b40 << 80 << a40 + QLatin1Char(' ') + b40.left(39);
    // Leading blanks do not count towards the limit: the three spaces and 80 letters stay, and
    // "cc" is cut.
    QTest::newRow("leading blanks not counted") << "   " + a40 + b40 + "cc" << 80 << "   " + a40 + b40;
}

// Pasted into the real prompt, a name with line breaks is one line, cut to
// the length only after that.
void TestMessageForm::pastedTextIsOneLine()
{
    QFETCH(QString, pasted);
    QFETCH(int, maxLength);
    whenModal([&](QWidget *w) {
        auto *edit = w->findChild<QLineEdit *>(QStringLiteral("Edit"));
        QVERIFY(edit);
        QGuiApplication::clipboard()->setText(pasted);
        // Selecting all first makes the paste replace the default "Umowa" instead of adding to it.
        edit->selectAll();
        edit->paste();
        w->findChild<QPushButton *>(QStringLiteral("OK"))->click();
    });
    QString result;
    QVERIFY(AskForText(QStringLiteral("Nazwa wycinka:"), QStringLiteral("Umowa"), maxLength, result));
    QTEST(result, "value");
}

// The real progress box: its text, its bar, and "Przerwij", which the work
// sees at its next step.
void TestMessageForm::progressBoxCountsAndStops()
{
    std::unique_ptr<ProgressBox> progress = RunProgressBox(1500, 0);
    // step returns true while the user has not stopped the work. CountText(1500) inserts a
    // no-break space, as the label check shows.
    QVERIFY(progress->step(266, QStringLiteral("Tworzenie wycinków: 266 z ") + CountText(1500)));
    QWidget *box = nullptr;
    // The box is found among the top-level widgets by its object name, as the visible one named
    // "Progress".
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("Progress") && w->isVisible())
            box = w;
    QVERIFY(box);
    QCOMPARE(box->windowModality(), Qt::ApplicationModal);
    QCOMPARE(box->findChild<QLabel *>(QStringLiteral("Message"))->text(),
             QStringLiteral("Tworzenie wycinków: 266 z 1\u00a0500"));
    QCOMPARE(box->findChild<QProgressBar *>(QStringLiteral("Bar"))->value(), 266);
    auto *stop = box->findChild<QPushButton *>(QStringLiteral("Abort"));
    QCOMPARE(stop->text(), QStringLiteral("Przerwij"));
    QCOMPARE(stop->accessibleName(), QStringLiteral("Przerwij"));
    QVERIFY(progress->step(267, QStringLiteral("Tworzenie wycinków: 267 z 1500")));
    stop->click();
    // Clicking Przerwij only sets the stop; the work learns of it from the next step, which
    // returns false.
    QVERIFY(!progress->step(268, QStringLiteral("Tworzenie wycinków: 268 z 1500")));
    QPointer<QWidget> gone(box);
    // Destroying the ProgressBox also deletes the box widget, which the QPointer confirms by going
    // null.
    progress.reset();
    QVERIFY(gone.isNull());
}

void TestMessageForm::noticeSizeFollowsLines()
{
    const QString text = QStringLiteral("Zapisano wycinek\rŻółta łąka");
    std::unique_ptr<QWidget> notice(CreateNoticeForm(text));
    QFont bold = notice->font();
    QVERIFY(bold.bold());
    const QFontMetrics fm(bold);
    const int widest = std::max(fm.horizontalAdvance(QStringLiteral("Zapisano wycinek")),
                                fm.horizontalAdvance(QStringLiteral("Żółta łąka")));
    // The size is the widest line plus 15 pixels by the line count times the line height plus 5.
    // The CR splits the text into two lines.
    QCOMPARE(notice->size(), QSize(widest + 15, 2 * fm.height() + 5));
    QCOMPARE(notice->palette().color(QPalette::Window), QColor(0, 0, 255));
    QVERIFY(notice->windowFlags() & Qt::FramelessWindowHint);

    std::unique_ptr<QWidget> one(CreateNoticeForm(QStringLiteral("Usunięto")));
    QCOMPARE(one->size(), QSize(fm.horizontalAdvance(QStringLiteral("Usunięto")) + 15, fm.height() + 5));
}

void TestMessageForm::noticeReturnsAfterItsTimeWhileEventsRun()
{
    bool timerRan = false;
    bool noticeShown = false;
    // Fires 50 ms in, while ShowNotice is still waiting, and records whether the notice is visible
    // then.
    QTimer::singleShot(50, [&] {
        timerRan = true;
        for (QWidget *w : QApplication::topLevelWidgets())
            noticeShown = noticeShown || (w->objectName() == "Notice" && w->isVisible());
    });
    QElapsedTimer clock;
    clock.start();
    ShowNotice(QStringLiteral("Zapisano"), 0.3);
    // The 0.3 passed to ShowNotice is seconds; 290 ms leaves room for timer slack, and 5 s bounds
    // a hang.
    QVERIFY(clock.elapsed() >= 290);
    QVERIFY(clock.elapsed() < 5000);
    QVERIFY(timerRan);   // events were handled while the notice waited
    QVERIFY(noticeShown);
    // topLevelWidgets also lists hidden widgets, so finding no "Notice" means the notice was
    // destroyed, not just hidden.
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY(w->objectName() != "Notice"); // gone afterwards
}

QTEST_MAIN(TestMessageForm)
#include "tst_messageform.moc"

// The dialog seam, the scripted responder, store failures and the
// application's last line of defence against exceptions.
#include "store/Failure.h"
#include "store/TextUtils.h"
#include "store/mojeDB.h"
#include "ui/BusyCursor.h"
#include "ui/DialogResponder.h"
#include "ui/FoliantoApplication.h"
#include "ui/ScriptedResponder.h"

#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <stdexcept>

namespace {

// Throws from its event handler whatever it is told to.
class Thrower : public QObject {
public:
    // Run by event() when a User event arrives. It must be set before the event is sent, since
    // calling an empty std::function throws.
    std::function<void()> action;
    bool event(QEvent *e) override
    {
        // Running the action from event handling makes its exceptions go through sendEvent and the
        // application's notify, as an exception from a command would.
        if (e->type() == QEvent::User) {
            action();
            return true;
        }
        return QObject::event(e);
    }
};

} // namespace

using What = ScriptedResponder::What;

class TestResponder : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QGuiApplication::setApplicationDisplayName(QStringLiteral("Vellumar")); }
    // m_dialogs is shared by all the tests, so its script and records are emptied before each one.
    void init() { m_dialogs.clear(); }

    void questionsAreAnsweredInOrder();
    void unscriptedQuestionCountsAndSaysNo();
    void promptsTakeTextOrCancel();
    void promptBoxKeepsOneLine_data();
    void promptBoxKeepsOneLine();
    void answerRunsWhatHappensWhileAsked();
    void progressIsScripted();
    void countsAreGroupedTheWayPolishTextsGroupThem_data();
    void countsAreGroupedTheWayPolishTextsGroupThem();
    void warnAndAbortRecordsThenAborts();
    void everyCallIsRecorded();
    void storeFailuresGoToErrorBox();
    void notifySwallowsSilentAbort();
    void notifyShowsOtherExceptions_data();
    void notifyShowsOtherExceptions();
    void nothingEscapesTheEventLoop();
    void exceptionUsesRealErrorBox();
    void busyPointerFollowsTheStore();

private:
    ScriptedResponder m_dialogs;
};

void TestResponder::questionsAreAnsweredInOrder()
{
    // While `use` lives, dialog calls are answered and recorded by m_dialogs instead of being
    // shown.
    ScopedDialogResponder use(&m_dialogs);
    m_dialogs.answerYes();
    m_dialogs.answerNo();
    // Answers are queued and used one per question, in order.
    m_dialogs.answer(MrCancel);
    QVERIFY(AskYesNo(QStringLiteral("Usunąć wycinek?")));
    QVERIFY(!AskYesNo(QStringLiteral("Usunąć schemat?")));
    QCOMPARE(MessageDialog(QStringLiteral("Zapisać?"), MessageKind::Confirmation, MbYes | MbNo | MbCancel), int(MrCancel));
    QCOMPARE(m_dialogs.pendingAnswers(), 0);
    QCOMPARE(m_dialogs.unscripted(), 0);
    QCOMPARE(m_dialogs.shown().at(0).title, QStringLiteral("Pytanie"));
    QCOMPARE(m_dialogs.shown().at(1).result, int(MrNo));
    QCOMPARE(m_dialogs.texts(), (QStringList{"Usunąć wycinek?", "Usunąć schemat?", "Zapisać?"}));
}

void TestResponder::unscriptedQuestionCountsAndSaysNo()
{
    ScopedDialogResponder use(&m_dialogs);
    // A queued text answer does not answer a yes/no question. The question counts as unscripted
    // and gets No, and the text stays pending.
    m_dialogs.answerText(QStringLiteral("nazwa")); // a prompt's answer is not a question's
    QVERIFY(!AskYesNo(QStringLiteral("Na pewno?")));
    QCOMPARE(m_dialogs.unscripted(), 1);
    QCOMPARE(m_dialogs.pendingAnswers(), 1);
    // One-button messages need no script.
    ShowInformation(QStringLiteral("Gotowe"));
    QCOMPARE(m_dialogs.unscripted(), 1);
    QCOMPARE(m_dialogs.shown().last().result, int(MrOk));
}

void TestResponder::promptsTakeTextOrCancel()
{
    ScopedDialogResponder use(&m_dialogs);
    m_dialogs.answerText(QStringLiteral("Umowa najmu lokalu"));
    m_dialogs.cancelText();
    m_dialogs.answerText(QStringLiteral(""));
    QString value;
    QVERIFY(AskForText(QStringLiteral("Tytuł:"), QStringLiteral("Umowa"), 11, value));
    QCOMPARE(value, QStringLiteral("Umowa najmu")); // the box holds 11 characters
    QVERIFY(!AskForText(QStringLiteral("Tytuł:"), QStringLiteral("Umowa"), 80, value));
    // A cancelled prompt empties the value.
    QCOMPARE(value, QString());
    QVERIFY(AskForText(QStringLiteral("Tytuł:"), QStringLiteral("Umowa"), 80, value));
    // An empty answer is still a confirmed one: true with an empty value.
    QCOMPARE(value, QString());
    QVERIFY(!AskForText(QStringLiteral("Tytuł:"), QStringLiteral("x"), 80, value)); // script ran out
    QCOMPARE(m_dialogs.unscripted(), 1);
    const auto &first = m_dialogs.shown().first();
    QCOMPARE(first.what, What::Prompt);
    QCOMPARE(first.title, QStringLiteral("Podaj"));
    // The record keeps the default passed in as its value, not the answer.
    QCOMPARE(first.value, QStringLiteral("Umowa"));
}

void TestResponder::promptBoxKeepsOneLine_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("kept");
    QTest::newRow("CR LF is one blank") << "a\r\nb" << 80 << "a b";
    // CR, LF, tab, vertical tab, form feed, NEL and the two Unicode separators each become one
    // blank.
    QTest::newRow("CR, LF, tab and the Unicode breaks") << "a\rb\nc\td\u2028e\u2029f\vg\fh\u0085i" << 80
                                                          << "a b c d e f g h i";
    QTest::newRow("blanks kept for the caller") << "  a  " << 80 << "  a  ";
    // The limit counts from the first non-blank character, so 3 keeps "  abc".
    QTest::newRow("length counted from the first non-blank") << "  abcdef" << 3 << "  abc";
    QTest::newRow("no limit") << QString(300, QLatin1Char('x')) << 0 << QString(300, QLatin1Char('x'));
}

void TestResponder::promptBoxKeepsOneLine()
{
    QFETCH(QString, typed);
    QFETCH(int, maxLength);
    QTEST(PromptBoxText(typed, maxLength), "kept");
    // As stored: trimmed too.
    QCOMPARE(CleanedName(typed, 80), PromptBoxText(typed, 0).trimmed().left(80).trimmed());
}

void TestResponder::answerRunsWhatHappensWhileAsked()
{
    ScopedDialogResponder use(&m_dialogs);
    QStringList happened;
    // The callback runs while the question is being answered, before AskYesNo returns, hence
    // "meanwhile" precedes "answered".
    m_dialogs.answerYes([&] { happened << QStringLiteral("meanwhile"); });
    m_dialogs.answerNo();
    QVERIFY(AskYesNo(QStringLiteral("Pierwsze?")));
    happened << QStringLiteral("answered");
    QVERIFY(!AskYesNo(QStringLiteral("Drugie?")));
    QCOMPARE(happened, (QStringList{QStringLiteral("meanwhile"), QStringLiteral("answered")}));
}

void TestResponder::progressIsScripted()
{
    ScopedDialogResponder use(&m_dialogs);
    QList<int> seen;
    m_dialogs.onProgress = [&](int done) { seen << done; };
    // The step reporting done == 2 returns false, so the work stops there.
    m_dialogs.stopProgressAt(2);
    std::unique_ptr<ProgressBox> progress = StartProgress(5);
    QVERIFY(progress->step(0, QStringLiteral("0 z 5")));
    QVERIFY(progress->step(1, QStringLiteral("1 z 5")));
    QVERIFY(!progress->step(2, QStringLiteral("2 z 5")));
    // onProgress still sees the step that was stopped.
    QCOMPARE(seen, (QList<int>{0, 1, 2}));
    QCOMPARE(m_dialogs.progressTexts(), (QStringList{"0 z 5", "1 z 5", "2 z 5"}));
    QVERIFY(m_dialogs.shown().isEmpty()); // not among the shown texts
    // Cleared because the lambda holds a reference to a local list and m_dialogs outlives this
    // test.
    m_dialogs.onProgress = nullptr;
}

void TestResponder::countsAreGroupedTheWayPolishTextsGroupThem_data()
{
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QString>("text");
    QTest::newRow("three digits") << qint64(266) << "266";
    // Four or more digits are grouped in threes with U+00A0 no-break spaces. Fewer digits, and 0,
    // stay as they are.
    QTest::newRow("four") << qint64(1500) << "1\u00a0500";
    QTest::newRow("seven") << qint64(1234567) << "1\u00a0234\u00a0567";
    QTest::newRow("none") << qint64(0) << "0";
}

void TestResponder::countsAreGroupedTheWayPolishTextsGroupThem()
{
    QFETCH(qint64, count);
    QTEST(CountText(count), "text");
}

void TestResponder::warnAndAbortRecordsThenAborts()
{
    ScopedDialogResponder use(&m_dialogs);
    bool after = false;
    try {
        WarnAndAbort(QStringLiteral("Nie wybrano wycinka"));
        // WarnAndAbort records a warning and then throws SilentAbort, so this line is never
        // reached.
        after = true;
    } catch (const SilentAbort &) {
    }
    QVERIFY(!after);
    QCOMPARE(m_dialogs.shown().size(), 1);
    QCOMPARE(m_dialogs.shown().first().kind, MessageKind::Warning);
    QCOMPARE(m_dialogs.shown().first().title, QStringLiteral("Uwaga"));
    QCOMPARE(m_dialogs.shown().first().buttons, MessageButtons(MbOK));
}

void TestResponder::everyCallIsRecorded()
{
    ScopedDialogResponder use(&m_dialogs);
    ShowError(QStringLiteral("Błąd zapisu"));
    // Under the script a 60-second notice returns at once and is only recorded.
    ShowNotice(QStringLiteral("Zapisano"), 60.0); // a scripted notice does not wait
    ShowPlainMessage(QStringLiteral("Brak uprawnień"));
    const auto &s = m_dialogs.shown();
    QCOMPARE(s.size(), 3);
    QCOMPARE(s[0].what, What::Message);
    QCOMPARE(s[0].title, QStringLiteral("Błąd"));
    QCOMPARE(s[1].what, What::Notice);
    QCOMPARE(s[2].what, What::Plain);
    QCOMPARE(s[2].title, QStringLiteral("Vellumar"));
}

void TestResponder::storeFailuresGoToErrorBox()
{
    ScopedDialogResponder use(&m_dialogs);
    InstallDialogFailureReporter();
    ReportFailure(QStringLiteral("Brak połączenia z bazą. \rconnection refused"));
    // The reporter is removed so that later tests are not reported through this responder.
    setFailureReporter(nullptr);
    QCOMPARE(m_dialogs.shown().size(), 1);
    QCOMPARE(m_dialogs.shown().first().kind, MessageKind::Error);
    // The failure text reaches the error box unchanged, CR included.
    QCOMPARE(m_dialogs.shown().first().text, QStringLiteral("Brak połączenia z bazą. \rconnection refused"));
}

void TestResponder::notifySwallowsSilentAbort()
{
    ScopedDialogResponder use(&m_dialogs);
    Thrower t;
    t.action = [] { AbortCommand(); };
    QEvent e(QEvent::User);
    // sendEvent returns normally and nothing is shown: the abort thrown inside the handler is
    // swallowed silently.
    QCoreApplication::sendEvent(&t, &e);
    QVERIFY(m_dialogs.shown().isEmpty());
}

void TestResponder::notifyShowsOtherExceptions_data()
{
    QTest::addColumn<int>("sort");
    QTest::addColumn<QString>("text");
    QTest::newRow("store error") << 0 << "Błąd:\rtable unknown";
    QTest::newRow("std exception") << 1 << "bad things";
    // A thrown value that is neither a store error nor a std exception is shown as "Nieznany
    // błąd".
    QTest::newRow("anything else") << 2 << "Nieznany błąd";
}

void TestResponder::notifyShowsOtherExceptions()
{
    QFETCH(int, sort);
    QFETCH(QString, text);
    ScopedDialogResponder use(&m_dialogs);
    Thrower t;
    t.action = [sort, text] {
        if (sort == 0)
            throw StoreError(text, 335544569);
        if (sort == 1)
            throw std::runtime_error(text.toStdString());
        throw 42;
    };
    QEvent e(QEvent::User);
    QCoreApplication::sendEvent(&t, &e);
    QCOMPARE(m_dialogs.shown().size(), 1);
    QCOMPARE(m_dialogs.shown().first().what, What::Exception);
    QCOMPARE(m_dialogs.shown().first().title, QStringLiteral("Vellumar"));
    // The store error's message and the std exception's what() are shown as they were thrown.
    QCOMPARE(m_dialogs.shown().first().text, text);
}

void TestResponder::nothingEscapesTheEventLoop()
{
    ScopedDialogResponder use(&m_dialogs);
    // Thrown from timer slots inside a running loop, as a command would.
    QTimer::singleShot(0, [] { throw std::runtime_error("pierwszy"); });
    QTimer::singleShot(0, [] { WarnAndAbort(QStringLiteral("Nie wybrano schematu")); });
    bool reached = false;
    QTimer::singleShot(20, [&] { reached = true; });
    // QTRY_VERIFY runs the event loop, so both zero-delay timers fire before the 20 ms one. Each
    // throws inside the loop, and the loop must keep running for `reached` to be set.
    QTRY_VERIFY(reached);
    QCOMPARE(m_dialogs.texts(), (QStringList{"pierwszy", "Nie wybrano schematu"}));
    QCOMPARE(m_dialogs.shown().at(1).what, What::Message); // the warning; the abort itself is silent
}

// No responder is installed here, so a real QMessageBox opens and a zero-delay timer inspects and
// accepts it.
void TestResponder::exceptionUsesRealErrorBox()
{
    QString seenTitle, seenText;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        seenTitle = box->windowTitle();
        seenText = box->text();
        // Plain text, so the "<i>" tags are shown literally, as the text comparison below
        // confirms.
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QCOMPARE(box->icon(), QMessageBox::Critical);
        box->accept();
    });
    Thrower t;
    t.action = [] { throw StoreError(QStringLiteral("<i>Błąd</i>")); };
    QEvent e(QEvent::User);
    QCoreApplication::sendEvent(&t, &e);
    QCOMPARE(seenTitle, QStringLiteral("Vellumar"));
    QCOMPARE(seenText, QStringLiteral("<i>Błąd</i>"));
}

void TestResponder::busyPointerFollowsTheStore()
{
    InstallBusyPointerHook();
    // Reports the arrow cursor when no override cursor is set.
    auto shape = [] { return QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor; };
    // Pushed first so the test can check that BusyPointer restores only its own cursors.
    QApplication::setOverrideCursor(Qt::CrossCursor); // someone else's, left alone
    try {
        BusyPointer sql(PointerShape::SQLWait);
        QCOMPARE(shape(), Qt::BusyCursor);
        {
            BusyPointer wait(PointerShape::Wait);
            QCOMPARE(shape(), Qt::WaitCursor);
        }
        QCOMPARE(shape(), Qt::BusyCursor);
        // Thrown with both pointers alive: unwinding must remove the busy cursor too.
        throw StoreError(QStringLiteral("x"));
    } catch (const StoreError &) {
    }
    // Only the test's own cross cursor is left on the override stack.
    QCOMPARE(shape(), Qt::CrossCursor);
    QApplication::restoreOverrideCursor();
    QVERIFY(!QApplication::overrideCursor());
    // The hook is removed so that later code does not change the pointer.
    setPointerHook({});
}

int main(int argc, char **argv)
{
    // FoliantoApplication is built instead of a plain QApplication because the exception tests
    // send their events through this application object.
    FoliantoApplication app(argc, argv);
    TestResponder test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_responder.moc"

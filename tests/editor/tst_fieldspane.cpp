// The pane "Pola dokumentu" over a composed document: its rows, typing that
// fills every place without counting as an edit (but as a step to undo),
// values kept per schema and in the values file (a damaged one ignored),
// values past the bound refused, the question before a document with
// unfilled fields leaves, thousands of fields, and "Wstaw pole ...".

#include "editor/FieldsPane.h"
#include "editor/RichEdit.h"
#include "ui/CommandRunner.h"
#include "ui/ScriptedResponder.h"
#include "ui/mojeDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include "editor/FieldValues.h"
#include <QtTest>

namespace {

const QByteArray LeaseRtf =
    "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\froman\\fcharset238 Times New Roman;}}\r\n"
    "\\pard\\f0\\fs24 Umowa zawarta w \\{\\{Miejscowo\\'9c\\'e6|Warszawa\\}\\} pomi\\'eadzy \\{\\{Wynajmuj\\'b9cy\\}\\} "
    "a \\{\\{Najemca\\}\\}.\\par\r\n"
    "Najemca \\{\\{ najemca \\}\\} o\\'9cwiadcza...\\par\r\n"
    "Podpisy: \\{\\{Wynajmuj\\'b9cy\\}\\}, \\{\\{NAJEMCA\\}\\}\\par\r\n}";

const QByteArray PlainRtf = "{\\rtf1\\ansi\\ansicpg1250 Bez p\\'f3l.\\par}";

// Keys as a keyboard with Polish letters sends them (QTest's own clicks know
// ASCII only).
void typeInto(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// How late the event loop answers a timer of 10 ms at worst: the window's
// answer time while work runs.
class Lateness {
public:
    Lateness()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_worst = qMax(m_worst, m_clock.restart());
        });
        m_clock.start();
        m_timer.start();
    }
    qint64 worstMs() const { return qMax(m_worst, m_clock.elapsed()); }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_worst = 0;
};

bool laidOutToTheEnd(const RichEdit &editor)
{
    const QTextBlock last = editor.document()->lastBlock();
    return last.layout() && last.layout()->lineCount() > 0;
}

// A document of count distinct fields, ten to a paragraph.
QByteArray manyFieldsRtf(int count)
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\froman\\fcharset238 Times New Roman;}}\\pard\\f0\\fs24 ";
    for (int n = 0; n < count; ++n)
        rtf += "\\{\\{Pole " + QByteArray::number(n + 1) + "\\}\\}" + (n % 10 == 9 ? "\\par\r\n" : " ");
    return rtf + "}";
}

// Where Tab (or Shift+Tab) goes from widget, in a window shown and active.
QWidget *tabFrom(QWidget *widget, bool back = false)
{
    QWidget *window = widget->window();
    if (!window->isVisible()) {
        window->show();
        QTest::qWaitForWindowExposed(window);
    }
    window->activateWindow();
    QTest::qWaitForWindowActive(window);
    widget->setFocus();
    QTest::keyClick(widget, back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
    return QApplication::focusWidget();
}

} // namespace

class TestFieldsPane : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void rowsForEachField();
    void hiddenWithoutFieldsOrByTheUser();
    void typingFillsEveryPlace();
    void undoShowsTheEarlierValue();
    void largeDocumentKeepsItsView();
    void emptyingBringsTheMarkerBack();
    void valuesPerSchema();
    void valuesFileRememberedAndRead();
    void damagedValuesFileIsIgnored();
    void clearingEmptiesValuesAndTheFile();
    void unfilledFieldsQuestion();
    void unfilledFieldsNoteAfterCopy();
    void valuesForRecovery();
    void valuesPastTheBoundAreRefused();
    void hugeValuesKeepTheWindowAnswering();
    void thousandsOfFields();
    void insertFieldAtTheCaret_data();
    void insertFieldAtTheCaret();

private:
    void compose(const QByteArray &rtf, const QString &schema);
    QString text() const { return m_editor->plainText(); }

    std::unique_ptr<QWidget> m_window;
    RichEdit *m_editor = nullptr;
    FieldsPane *m_pane = nullptr;
    ScriptedResponder m_dialogs;
    std::unique_ptr<ScopedDialogResponder> m_useDialogs;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestFieldsPane::init()
{
    m_window = std::make_unique<QWidget>();
    auto *layout = new QHBoxLayout(m_window.get());
    m_editor = new RichEdit(m_window.get());
    m_pane = new FieldsPane(m_editor, m_window.get());
    layout->addWidget(m_editor, 1);
    layout->addWidget(m_pane);
    m_dialogs.clear();
    m_useDialogs = std::make_unique<ScopedDialogResponder>(&m_dialogs);
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestFieldsPane::cleanup()
{
    m_useDialogs.reset();
    m_window.reset();
    m_dir.reset();
}

void TestFieldsPane::compose(const QByteArray &rtf, const QString &schema)
{
    m_editor->loadRtf(rtf);
    m_editor->setReadOnly(true);
    m_pane->documentComposed(schema);
}

void TestFieldsPane::rowsForEachField()
{
    compose(LeaseRtf, QStringLiteral("S1DS"));
    QCOMPARE(m_pane->accessibleName(), QStringLiteral("Pola dokumentu"));
    QVERIFY(m_pane->findChild<QLabel *>()->text() == QStringLiteral("Pola dokumentu"));
    const QList<QLineEdit *> edits = m_pane->findChildren<QLineEdit *>();
    QStringList names;
    for (QLineEdit *edit : edits)
        names << edit->accessibleName();
    QCOMPARE(names, (QStringList{"Miejscowość", "Wynajmujący", "Najemca"}));
    QStringList labels;
    for (QLabel *label : m_pane->findChild<QWidget *>(QStringLiteral("PolaWiersze"))->findChildren<QLabel *>())
        labels << label->text();
    QCOMPARE(labels, (QStringList{"Miejscowość", "×1", "Wynajmujący", "×2", "Najemca", "×3"}));
    // A default fills the edit, and the document, when first shown.
    QCOMPARE(edits[0]->text(), QStringLiteral("Warszawa"));
    QVERIFY(text().startsWith(QStringLiteral("Umowa zawarta w Warszawa pomiędzy {{Wynajmujący}}")));
    // Tab goes from one field to the next, then to the buttons; Shift+Tab back.
    QCOMPARE(tabFrom(edits[0]), edits[1]);
    QCOMPARE(tabFrom(edits[1]), edits[2]);
    QCOMPARE(tabFrom(edits[2])->objectName(), QStringLiteral("Zapamietajwartosci"));
    QCOMPARE(tabFrom(tabFrom(edits[2]))->objectName(), QStringLiteral("Wyczyscwartosci"));
    QCOMPARE(tabFrom(edits[0], true)->objectName(), QStringLiteral("UkryjPola"));
    QCOMPARE(tabFrom(m_pane->findChild<QWidget *>(QStringLiteral("UkryjPola"))), edits[0]);
    QCOMPARE(tabFrom(m_pane->findChild<QWidget *>(QStringLiteral("Zapamietajwartosci")), true), edits[2]);
    // Past the pane, to the window's other controls.
    QCOMPARE(tabFrom(m_pane->findChild<QWidget *>(QStringLiteral("Wyczyscwartosci"))), m_editor);
    for (const char *caption : {FieldsPane::RememberCaption, FieldsPane::ClearCaption}) {
        bool found = false;
        for (QPushButton *button : m_pane->findChildren<QPushButton *>())
            found = found || (button->text() == QString::fromUtf8(caption) && button->accessibleName() == button->text());
        QVERIFY2(found, caption);
    }
}

void TestFieldsPane::hiddenWithoutFieldsOrByTheUser()
{
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QVERIFY(!m_pane->isVisible());
    compose(LeaseRtf, QStringLiteral("S1DS"));
    QVERIFY(m_pane->isVisible());
    compose(PlainRtf, QStringLiteral("S1DS"));
    QVERIFY(!m_pane->isVisible());

    compose(LeaseRtf, QStringLiteral("S1DS"));
    QSignalSpy hidden(m_pane, &FieldsPane::userHiddenChanged);
    m_pane->findChild<QAbstractButton *>(QStringLiteral("UkryjPola"))->click();
    QCOMPARE(hidden.count(), 1);
    QVERIFY(!m_pane->isVisible());
    compose(LeaseRtf, QStringLiteral("S1DS"));
    QVERIFY(!m_pane->isVisible());
    m_pane->setUserHidden(false);
    QVERIFY(m_pane->isVisible());

    // The document emptied on the way to another composition: no fields.
    m_editor->clear();
    QVERIFY(!m_pane->isVisible());
    QVERIFY(m_pane->documentFields().fields().isEmpty());

    // Another document put in its place unannounced: the fields went with it.
    compose(LeaseRtf, QStringLiteral("S1DS"));
    QLineEdit *tenant = m_pane->editOf(QStringLiteral("Najemca"));
    m_editor->loadRtf(PlainRtf);
    typeInto(tenant, QStringLiteral("Jan"));
    QTRY_VERIFY(!m_pane->isVisible());
    QVERIFY(m_pane->findChildren<QLineEdit *>().isEmpty());
    QCOMPARE(text(), QStringLiteral("Bez pól."));
}

// Nothing the pane does is an edit of the user's: listing the fields,
// asking about unfilled ones, filling them as the user types.
void TestFieldsPane::typingFillsEveryPlace()
{
    m_editor->loadRtf(LeaseRtf);
    QSignalSpy edited(m_editor, &RichEdit::textChanged);
    m_pane->documentComposed(QStringLiteral("S1DS"));
    m_dialogs.answerYes();
    QVERIFY(m_pane->ConfirmUnfilled());
    m_pane->NoteUnfilledAfterCopy();
    QSignalSpy changed(m_pane, &FieldsPane::valuesChanged);
    QLineEdit *tenant = m_pane->editOf(QStringLiteral("najemca"));
    QVERIFY(tenant);
    typeInto(tenant, QStringLiteral("Jan Kowalski"));
    QTRY_COMPARE(text().count(QStringLiteral("Jan Kowalski")), 3);
    QVERIFY(!text().contains(QStringLiteral("ajemca}}"), Qt::CaseInsensitive));
    QCOMPARE(edited.count(), 0); // no edit of the user's for the composer to hear
    QCOMPARE(changed.count(), 12);
    QVERIFY(!m_editor->isModified());
    // The value typed key by key is one step: one undo takes it all back.
    m_editor->undo();
    QCOMPARE(text().count(QStringLiteral("Jan Kowalski")), 0);
    QCOMPARE(tenant->text(), QString());
    QVERIFY(!m_editor->document()->isUndoAvailable());
    QCOMPARE(edited.count(), 0);
    QVERIFY(!m_editor->isModified());
}

// Ctrl+Z in the document after a fill gives every place and the pane the
// value before it; the user's own edits around it are undone in order.
void TestFieldsPane::undoShowsTheEarlierValue()
{
    compose(LeaseRtf, QStringLiteral("S1DS"));
    m_editor->setReadOnly(false);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QLineEdit *tenant = m_pane->editOf(QStringLiteral("Najemca"));
    typeInto(tenant, QStringLiteral("Jan"));
    Q_EMIT tenant->editingFinished(); // the user left the field
    QTRY_COMPARE(text().count(QStringLiteral("Jan")), 3);
    m_editor->setSelection(0, 0);
    QTest::keyClicks(m_editor, QStringLiteral("Zdanie. "));
    tenant->selectAll();
    typeInto(tenant, QStringLiteral("Ewa"));
    QTRY_COMPARE(text().count(QStringLiteral("Ewa")), 3);
    m_editor->setSelection(int(text().size()), 0);
    QTest::keyClicks(m_editor, QStringLiteral(" Koniec"));

    QSignalSpy edited(m_editor, &RichEdit::textChanged);
    QSignalSpy filled(m_pane, &FieldsPane::documentFilled);
    const auto undo = [this] { QTest::keyClick(m_editor, Qt::Key_Z, Qt::ControlModifier); };
    undo();
    QVERIFY(!text().endsWith(QStringLiteral("Koniec")));
    QCOMPARE(edited.count(), 1); // the user's own edit undone
    undo();
    QCOMPARE(text().count(QStringLiteral("Jan")), 3);
    QCOMPARE(text().count(QStringLiteral("Ewa")), 0);
    QCOMPARE(tenant->text(), QStringLiteral("Jan"));
    QCOMPARE(m_pane->values().value(QStringLiteral("Najemca")).toString(), QStringLiteral("Jan"));
    QCOMPARE(edited.count(), 1); // no edit of the user's
    QCOMPARE(filled.count(), 1);
    undo();
    QVERIFY(text().startsWith(QStringLiteral("Umowa zawarta")));
    undo();
    QCOMPARE(text().count(QStringLiteral("Jan")), 0);
    QCOMPARE(tenant->text(), QString());
    QCOMPARE(m_pane->unfilledNames(), (QStringList{"Wynajmujący", "Najemca"}));
    QVERIFY(!m_editor->document()->isUndoAvailable());
    QVERIFY(!m_editor->isModified());

    // Redone, and typed into again: every place still follows.
    QTest::keyClick(m_editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(tenant->text(), QStringLiteral("Jan"));
    tenant->selectAll();
    typeInto(tenant, QStringLiteral("Ola"));
    QTRY_COMPARE(text().count(QStringLiteral("Ola")), 3);

    // "Wyczyść wartości" is one step too: undone, every value is back.
    m_pane->WyczyscwartosciClick();
    QCOMPARE(text().count(QStringLiteral("{{")), 6);
    undo();
    QCOMPARE(text().count(QStringLiteral("Ola")), 3);
    QCOMPARE(m_pane->editOf(QStringLiteral("Miejscowość"))->text(), QStringLiteral("Warszawa"));
    QCOMPARE(tenant->text(), QStringLiteral("Ola"));
}

// A large document is laid out again after a fill in steps; the view stays
// on the page the user was reading, and the text is whole.
void TestFieldsPane::largeDocumentKeepsItsView()
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\froman\\fcharset238 Times New Roman;}}\\pard\\qj\\f0\\fs24 ";
    for (int n = 0; n < 3000; ++n)
        rtf += "Akapit " + QByteArray::number(n) + ": najemca \\{\\{Najemca\\}\\} zobowi\\'b9zuje si\\'ea "
               "u\\'bfywa\\'e6 lokalu zgodnie z jego przeznaczeniem i dba\\'e6 o jego stan.\\par\r\n";
    rtf += "}";
    // Narrow, so that the first step of the new layout holds under one
    // per cent of the text, and the editor has no estimate of its height.
    m_window->resize(420, 600);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    compose(rtf, QStringLiteral("S1DS"));
    QVERIFY(m_editor->document()->characterCount() > fields::LayoutLaterFrom);
    QTRY_VERIFY(m_pane->isVisible());
    QTest::qWait(50); // the editor narrowed by the pane
    m_editor->document()->documentLayout()->documentSize();
    QScrollBar *bar = m_editor->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    const int top = bar->value();
    QVERIFY(top > 1000);
    const int firstShown = m_editor->cursorForPosition(QPoint(5, 5)).position();

    QLineEdit *tenant = m_pane->editOf(QStringLiteral("Najemca"));
    typeInto(tenant, QStringLiteral("Ewa Nowacka")); // as long as the marker
    QTRY_COMPARE(m_editor->plainText().count(QStringLiteral(" Ewa Nowacka zobowiązuje")), 3000);
    QCOMPARE(bar->value(), top);
    // The same paragraphs on screen, give or take the lines a value wider or
    // narrower than its marker adds or saves above them.
    const int nowShown = m_editor->cursorForPosition(QPoint(5, 5)).position();
    QVERIFY2(qAbs(nowShown - firstShown) < 3000, qPrintable(QStringLiteral("%1 %2").arg(firstShown).arg(nowShown)));
    m_editor->document()->documentLayout()->documentSize();
    QCOMPARE(bar->value(), top);
    QVERIFY(m_editor->document()->pageSize().width() > 0);
    // Undone as it was filled: the whole text, laid out again in steps.
    m_editor->undo();
    QCOMPARE(m_editor->plainText().count(QStringLiteral(" {{Najemca}} zobowiązuje")), 3000);
    QVERIFY(m_editor->document()->pageSize().width() > 0);
    QCOMPARE(tenant->text(), QString());
}

void TestFieldsPane::emptyingBringsTheMarkerBack()
{
    compose(LeaseRtf, QStringLiteral("S1DS"));
    QLineEdit *place = m_pane->editOf(QStringLiteral("Miejscowość"));
    place->selectAll();
    QTest::keyClick(place, Qt::Key_Delete);
    QTRY_VERIFY(text().startsWith(QStringLiteral("Umowa zawarta w {{Miejscowość|Warszawa}} pomiędzy")));
    typeInto(place, QStringLiteral("Kraków"));
    QTRY_VERIFY(text().startsWith(QStringLiteral("Umowa zawarta w Kraków pomiędzy")));
    // An emptied default stays empty at the next composition.
    QTest::keyClick(place, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(place, Qt::Key_Backspace);
    compose(LeaseRtf, QStringLiteral("S1DS"));
    QCOMPARE(m_pane->editOf(QStringLiteral("Miejscowość"))->text(), QString());
    QVERIFY(text().startsWith(QStringLiteral("Umowa zawarta w {{Miejscowość|Warszawa}}")));
}

void TestFieldsPane::valuesPerSchema()
{
    compose(LeaseRtf, QStringLiteral("S1DS"));
    typeInto(m_pane->editOf(QStringLiteral("Najemca")), QStringLiteral("Jan"));
    // The same schema composed again (an entry added, say) keeps its values.
    compose(LeaseRtf, QStringLiteral("S1DS"));
    QCOMPARE(m_pane->editOf(QStringLiteral("Najemca"))->text(), QStringLiteral("Jan"));
    QCOMPARE(text().count(QStringLiteral("Jan")), 3);
    compose(LeaseRtf, QStringLiteral("S2DS"));
    QCOMPARE(m_pane->editOf(QStringLiteral("Najemca"))->text(), QString());
    QCOMPARE(text().count(QStringLiteral("{{")), 5);
    compose(LeaseRtf, QStringLiteral("S1DS"));
    QCOMPARE(text().count(QStringLiteral("Jan")), 3);
}

void TestFieldsPane::valuesFileRememberedAndRead()
{
    const QString path = m_dir->filePath(QStringLiteral("pola/baza.json"));
    m_pane->setValuesFile(path);
    compose(LeaseRtf, QStringLiteral("S1DS"));
    typeInto(m_pane->editOf(QStringLiteral("Najemca")), QStringLiteral("Zażółć Gęślą"));
    typeInto(m_pane->editOf(QStringLiteral("Wynajmujący")), QStringLiteral("x"));
    QTest::keyClick(m_pane->editOf(QStringLiteral("Wynajmujący")), Qt::Key_Backspace);
    QVERIFY(!QFile::exists(path));
    m_pane->ZapamietajwartosciClick();
    QCOMPARE(m_dialogs.texts(), QStringList{"Zapamiętano wartości pól"});
    QVERIFY(QFile::exists(path));

    // The next run: the remembered values come back; the empty one was not kept.
    FieldValues read;
    QCOMPARE(read.readFile(path), FieldValues::FileState::Read);
    QCOMPARE(read.valuesOf(QStringLiteral("S1DS")),
             (FieldValues::Values{{QStringLiteral("miejscowość"), QStringLiteral("Warszawa")},
                                  {QStringLiteral("najemca"), QStringLiteral("Zażółć Gęślą")}}));
    FieldsPane next(m_editor, m_window.get());
    next.setValuesFile(path);
    m_editor->loadRtf(LeaseRtf);
    next.documentComposed(QStringLiteral("S1DS"));
    QCOMPARE(next.editOf(QStringLiteral("Najemca"))->text(), QStringLiteral("Zażółć Gęślą"));
    QCOMPARE(text().count(QStringLiteral("Zażółć Gęślą")), 3);

    // A folder that cannot be written: said, and the values stay for the run.
    QFile::remove(path);
    QVERIFY(QDir(m_dir->path()).rmdir(QStringLiteral("pola")));
    QFile blocker(m_dir->filePath(QStringLiteral("pola")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    m_dialogs.clear();
    m_pane->ZapamietajwartosciClick();
    QCOMPARE(m_dialogs.shown().size(), 1);
    QCOMPARE(m_dialogs.shown().first().kind, MessageKind::Error);
    QVERIFY(m_dialogs.shown().first().text.startsWith(QStringLiteral("Nie można zapisać wartości pól")));
}

void TestFieldsPane::damagedValuesFileIsIgnored()
{
    for (const QByteArray &bytes : {QByteArray("{\"format\": 1, \"schemas\": {\"S1DS\": {\"najemca\": "),
                                    QByteArray("[1, 2]"), QByteArray("{\"format\": 1, \"schemas\": {\"S1DS\": {\"najemca\": 5}}}"),
                                    QByteArray("{\"format\": 7, \"schemas\": {}}"), QByteArray("\xff\xfe\x00")}) {
        const QString path = m_dir->filePath(QStringLiteral("zly.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        FieldsPane pane(m_editor, m_window.get());
        QSignalSpy notes(&pane, &FieldsPane::note);
        pane.setValuesFile(path);
        QCOMPARE(notes.count(), 1);
        QVERIFY(notes.first().first().toString().contains(QStringLiteral("uszkodzony")));
        m_editor->loadRtf(LeaseRtf);
        pane.documentComposed(QStringLiteral("S1DS"));
        QCOMPARE(pane.editOf(QStringLiteral("Najemca"))->text(), QString());
    }
    FieldsPane pane(m_editor, m_window.get());
    QSignalSpy notes(&pane, &FieldsPane::note);
    pane.setValuesFile(m_dir->filePath(QStringLiteral("brak.json")));
    QCOMPARE(notes.count(), 0); // a first run has no file yet
}

void TestFieldsPane::clearingEmptiesValuesAndTheFile()
{
    const QString path = m_dir->filePath(QStringLiteral("baza.json"));
    m_pane->setValuesFile(path);
    compose(LeaseRtf, QStringLiteral("S2DS"));
    typeInto(m_pane->editOf(QStringLiteral("Najemca")), QStringLiteral("Ewa"));
    m_pane->ZapamietajwartosciClick();
    compose(LeaseRtf, QStringLiteral("S1DS"));
    typeInto(m_pane->editOf(QStringLiteral("Najemca")), QStringLiteral("Jan"));
    m_pane->ZapamietajwartosciClick();
    QSignalSpy changed(m_pane, &FieldsPane::valuesChanged);
    m_pane->WyczyscwartosciClick();
    QCOMPARE(changed.count(), 1);
    for (QLineEdit *edit : m_pane->findChildren<QLineEdit *>())
        QCOMPARE(edit->text(), QString());
    QCOMPARE(text().count(QStringLiteral("{{")), 6);
    compose(LeaseRtf, QStringLiteral("S1DS"));
    QCOMPARE(m_pane->editOf(QStringLiteral("Miejscowość"))->text(), QString()); // no default after emptying

    FieldValues read;
    QCOMPARE(read.readFile(path), FieldValues::FileState::Read);
    QVERIFY(read.valuesOf(QStringLiteral("S1DS")).isEmpty());
    QCOMPARE(read.valuesOf(QStringLiteral("S2DS")).value(QStringLiteral("najemca")), QStringLiteral("Ewa"));
}

void TestFieldsPane::unfilledFieldsQuestion()
{
    compose(LeaseRtf, QStringLiteral("S1DS"));
    m_dialogs.answerNo();
    QVERIFY(!m_pane->ConfirmUnfilled());
    QCOMPARE(m_dialogs.texts(), QStringList{"Niewypełnione pola: Wynajmujący, Najemca. Kontynuować?"});
    m_dialogs.clear();
    m_dialogs.answerYes();
    QVERIFY(m_pane->ConfirmUnfilled());
    // A value typed a moment ago counts, though not yet in the document.
    m_pane->editOf(QStringLiteral("Najemca"))->setText(QStringLiteral("Jan"));
    Q_EMIT m_pane->editOf(QStringLiteral("Najemca"))->textEdited(QStringLiteral("Jan"));
    typeInto(m_pane->editOf(QStringLiteral("Wynajmujący")), QStringLiteral("Ewa"));
    m_dialogs.clear();
    QVERIFY(m_pane->ConfirmUnfilled());
    QVERIFY(m_dialogs.shown().isEmpty());
    QVERIFY(!text().contains(QStringLiteral("{{")));
}

void TestFieldsPane::unfilledFieldsNoteAfterCopy()
{
    compose(LeaseRtf, QStringLiteral("S1DS"));
    QSignalSpy notes(m_pane, &FieldsPane::note);
    m_pane->NoteUnfilledAfterCopy();
    QCOMPARE(notes.count(), 1);
    QCOMPARE(notes.first().first().toString(),
             QStringLiteral("Skopiowano dokument z niewypełnionymi polami: Wynajmujący, Najemca"));
    m_pane->setValues({{QStringLiteral("wynajmujący"), QStringLiteral("A")}, {QStringLiteral("najemca"), QStringLiteral("B")}});
    m_pane->NoteUnfilledAfterCopy();
    QCOMPARE(notes.count(), 1);
    QVERIFY(m_dialogs.shown().isEmpty());
}

// What a recovery of an unsaved document stores and gives back.
void TestFieldsPane::valuesForRecovery()
{
    compose(LeaseRtf, QStringLiteral("S1DS"));
    typeInto(m_pane->editOf(QStringLiteral("Najemca")), QStringLiteral("Jan"));
    const QVariantMap values = m_pane->values();
    QCOMPARE(values, (QVariantMap{{QStringLiteral("Miejscowość"), QStringLiteral("Warszawa")},
                                  {QStringLiteral("Wynajmujący"), QString()},
                                  {QStringLiteral("Najemca"), QStringLiteral("Jan")}}));
    FieldsPane restored(m_editor, m_window.get());
    m_editor->loadRtf(LeaseRtf);
    restored.documentComposed(QStringLiteral("S1DS"));
    restored.setValues(values);
    QCOMPARE(restored.editOf(QStringLiteral("Najemca"))->text(), QStringLiteral("Jan"));
    QCOMPARE(text().count(QStringLiteral("Jan")), 3);
    QCOMPARE(restored.values(), values);
}

// A value holds at most 10,000 characters, typed, pasted, remembered in the
// values file or restored: past that it is refused with a note and the
// document keeps what it showed.
void TestFieldsPane::valuesPastTheBoundAreRefused()
{
    const QString atTheBound(fields::MaxValueLength, u'x');
    const QString pastIt = atTheBound + u'x';
    const QString path = m_dir->filePath(QStringLiteral("pola.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(FieldValues::ToJson({{QStringLiteral("S1DS"),
                                     {{QStringLiteral("najemca"), pastIt}, {QStringLiteral("wynajmujący"), atTheBound}}}}));
    file.close();
    QSignalSpy notes(m_pane, &FieldsPane::note);
    m_pane->setValuesFile(path);
    compose(LeaseRtf, QStringLiteral("S1DS"));
    QCOMPARE(notes.count(), 1);
    QVERIFY2(notes.last().first().toString().contains(QStringLiteral("„Najemca” może mieć najwyżej 10\u00a0000 znaków")),
             qPrintable(notes.last().first().toString()));
    QCOMPARE(m_pane->editOf(QStringLiteral("Najemca"))->text(), QString());
    QCOMPARE(text().count(QStringLiteral("{{Najemca}}")), 1);
    QCOMPARE(m_pane->editOf(QStringLiteral("Wynajmujący"))->text(), atTheBound);
    QCOMPARE(text().count(atTheBound), 2);

    // Typed on at the bound, or pasted past it: refused whole, said once each.
    QLineEdit *other = m_pane->editOf(QStringLiteral("Wynajmujący"));
    other->end(false);
    typeInto(other, QStringLiteral("y"));
    QCOMPARE(notes.count(), 2);
    QCOMPARE(other->text(), atTheBound);
    QLineEdit *tenant = m_pane->editOf(QStringLiteral("Najemca"));
    QApplication::clipboard()->setText(pastIt);
    tenant->paste();
    QCOMPARE(notes.count(), 3);
    QCOMPARE(tenant->text(), QString());
    QApplication::clipboard()->setText(atTheBound);
    tenant->paste();
    QTRY_COMPARE(text().count(atTheBound), 5);
    QCOMPARE(notes.count(), 3);

    // Restored (recovery) past the bound: refused the same way.
    m_pane->setValues({{QStringLiteral("Najemca"), pastIt}});
    QCOMPARE(notes.count(), 4);
    QCOMPARE(tenant->text(), atTheBound);
}

// A value of 10,000 characters without a blank lays out in a moment, and
// one of a million in the values file (past the bound) is never laid out:
// the window answers throughout. The bound on lateness only catches a
// freeze (a million characters took minutes); the figures are in
// bench_compose.
void TestFieldsPane::hugeValuesKeepTheWindowAnswering()
{
    const QString path = m_dir->filePath(QStringLiteral("pola.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(FieldValues::ToJson({{QStringLiteral("S1DS"), {{QStringLiteral("najemca"), QString(1000000, u'x')}}}}));
    file.close();
    m_pane->setValuesFile(path);
    m_window->resize(700, 500);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));

    Lateness lateness;
    QElapsedTimer clock;
    clock.start();
    compose(LeaseRtf, QStringLiteral("S1DS"));
    QTRY_VERIFY(laidOutToTheEnd(*m_editor));
    QCOMPARE(text().count(QStringLiteral("{{Najemca}}")), 1);

    QLineEdit *tenant = m_pane->editOf(QStringLiteral("Najemca"));
    QApplication::clipboard()->setText(QString(fields::MaxValueLength, u'y'));
    tenant->paste();
    QTRY_COMPARE(text().count(QString(fields::MaxValueLength, u'y')), 3);
    m_editor->document()->documentLayout()->documentSize();
    QTest::qWait(30);
    QVERIFY2(lateness.worstMs() < 2000, qPrintable(QString::number(lateness.worstMs())));
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
}

// 5,000 distinct fields: the pane shows a screenful of rows at once and
// makes the rest between events, the window answering meanwhile; the
// question before the document leaves names ten and counts the rest, in a
// box that fits the screen.
void TestFieldsPane::thousandsOfFields()
{
    constexpr int count = 5000;
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_editor->loadRtf(manyFieldsRtf(count));
    Lateness lateness;
    m_pane->documentComposed(QStringLiteral("S1DS"));
    QCOMPARE(m_pane->documentFields().fields().size(), count);
    QVERIFY2(m_pane->rowsBuilt() < count, qPrintable(QString::number(m_pane->rowsBuilt())));
    QVERIFY(m_pane->rowsBuilt() > 0);
    QTRY_VERIFY(m_pane->rowsBuilt() > 1000);
    QVERIFY2(lateness.worstMs() < 2000, qPrintable(QString::number(lateness.worstMs())));
    // A field whose row is not made yet is there when asked for.
    QLineEdit *far = m_pane->editOf(QStringLiteral("Pole 4321"));
    QVERIFY(far);
    QCOMPARE(far->accessibleName(), QStringLiteral("Pole 4321"));
    QTRY_COMPARE_WITH_TIMEOUT(m_pane->rowsBuilt(), count, 60000);
    QCOMPARE(m_pane->findChildren<QLineEdit *>().size(), count);
    QCOMPARE(tabFrom(m_pane->editOf(QStringLiteral("Pole 1")))->accessibleName(), QStringLiteral("Pole 2"));
    QCOMPARE(tabFrom(m_pane->editOf(QStringLiteral("Pole 4999")))->accessibleName(), QStringLiteral("Pole 5000"));
    QCOMPARE(tabFrom(m_pane->editOf(QStringLiteral("Pole 5000")))->objectName(),
             QStringLiteral("Zapamietajwartosci"));

    typeInto(m_pane->editOf(QStringLiteral("Pole 2")), QStringLiteral("dwa"));
    m_dialogs.answerNo();
    QVERIFY(!m_pane->ConfirmUnfilled());
    const QString question = m_dialogs.texts().value(0);
    QCOMPARE(question, QStringLiteral("Niewypełnione pola: Pole 1, Pole 3, Pole 4, Pole 5, Pole 6, Pole 7, Pole 8, "
                                      "Pole 9, Pole 10, Pole 11 i 4989 innych. Kontynuować?"));
    const std::unique_ptr<TMessageForm> box(CreateMessageForm(question, MessageKind::Confirmation, MbYes | MbNo));
    QVERIFY(AvailableScreenRect().contains(box->frameGeometry()));

    QSignalSpy notes(m_pane, &FieldsPane::note);
    m_pane->NoteUnfilledAfterCopy();
    QVERIFY(notes.first().first().toString().endsWith(QStringLiteral("Pole 11 i 4989 innych")));
}

void TestFieldsPane::insertFieldAtTheCaret_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("result"); // the document after; empty: a warning, nothing inserted
    QTest::newRow("name") << " Data zawarcia " << "Umowa z dnia {{Data zawarcia}}.";
    QTest::newRow("with a default") << "Miasto|Kraków" << "Umowa z dnia {{Miasto|Kraków}}.";
    QTest::newRow("typed with braces") << "{{Numer}}" << "Umowa z dnia {{Numer}}.";
    QTest::newRow("bad character") << "a/b" << "";
    QTest::newRow("too long") << QString(41, u'x') << "";
    QTest::newRow("brace in the default") << "A|b}c" << "";
    QTest::newRow("blanks only") << "   " << "Umowa z dnia .";
}

void TestFieldsPane::insertFieldAtTheCaret()
{
    QFETCH(QString, answer);
    QFETCH(QString, result);
    m_editor->loadRtf("{\\rtf1\\ansi Umowa z dnia .\\par}");
    m_editor->setSelection(13, 0);
    m_editor->setReadOnly(true);
    m_dialogs.answerText(answer);
    m_pane->Wstawpole1Click();
    QCOMPARE(m_dialogs.shown().size(), 0); // read-only: not even asked
    m_editor->setReadOnly(false);
    RunCommand([this] { m_pane->Wstawpole1Click(); });
    QCOMPARE(m_dialogs.shown().first().text, QStringLiteral("Nazwa pola: "));
    if (result.isEmpty()) {
        QCOMPARE(m_dialogs.shown().size(), 2);
        QCOMPARE(m_dialogs.shown().last().kind, MessageKind::Warning);
        QCOMPARE(text(), QStringLiteral("Umowa z dnia ."));
    } else {
        QCOMPARE(m_dialogs.shown().size(), 1);
        QCOMPARE(text(), result);
    }
}

QTEST_MAIN(TestFieldsPane)
#include "tst_fieldspane.moc"

// Fields in the started main window: a lease composed, the tenant typed once
// and shown everywhere, recompositions keeping the values without a
// question, the question before a document with unfilled fields leaves, the
// values carried by RTF, PDF and the clipboard, stored snippets untouched,
// the values file of the database, and the menu items.

#include "app/MainMenu.h"
#include "app/Unit1.h"
#include "app/mojeInstal.h"
#include "editor/DocumentFiles.h"
#include "editor/FieldsPane.h"
#include "editor/FileDialogs.h"
#include "editor/FormatToolBar.h"
#include "editor/RichEdit.h"
#include "schemas/SchemaComposer.h"
#include "schemas/SchemaListBox.h"
#include "snippets/SnippetCommands.h"
#include "snippets/SnippetLibrary.h"
#include "store/DatabaseIdentity.h"
#include "tests/app/StartedWindow.h"
#include "tests/snippets/SnippetDesk.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Records each dialog asked, in order, and returns the preset fileName; choosePrinter always
// declines, so nothing is printed.
class FakeDialogs : public DocumentFileDialogs {
public:
    QString fileName;
    QStringList asked;
    QString openFileName(QWidget *) override { asked << "open"; return fileName; }
    QString saveFileName(QWidget *) override { asked << "save"; return fileName; }
    QString pdfFileName(QWidget *) override { asked << "pdf"; return fileName; }
    bool choosePrinter(QWidget *, QPrinter &) override { asked << "print"; return false; }
};

// A tool of another maker's output; a null text when it is not installed.
QString runTool(const QString &tool, const QStringList &arguments)
{
    // A missing tool gives a null string so the caller can skip; a tool that fails or runs longer
    // than 60 seconds gives a non-null text instead, which makes the later counts fail rather than
    // skip.
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        return QString();
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QStringLiteral("<%1 failed>").arg(tool);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Appears in no stored snippet, so counting it in a text counts the places that were filled.
const QString Tenant = QStringLiteral("Jan Kowalski");

} // namespace

// Every test starts a window on a fresh database holding four snippets of one group and a schema
// of the first three; the fourth is brought in only by "Wstaw wszystkie".
class TestFields : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void typedOnceShownEverywhere();
    void recomposingKeepsValuesWithoutAQuestion();
    void unfilledFieldsAskBeforeLeaving();
    void filledDocumentsLeaveFilled();
    void storedSnippetsAreNeverChanged();
    void valuesFileOfTheDatabase();
    void menuItems();
    void undoAfterAFill();

private:
    void start();
    void chooseSchema(const QString &key);
    void typeTenant();
    // The editor's whole plain text, what every count and comparison reads.
    QString text() const { return m_form->REdit()->plainText(); }

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<StartedWindow> m_window;
    TForm1 *m_form = nullptr;
    FieldsPane *m_pane = nullptr;
    ScriptedResponder *m_dialogs = nullptr;
};

void TestFields::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    QVERIFY(ExecStatement(QLatin1String(Sql::InsertUser), {"devov", 1, "2024-01-01 08:00:00"}, QStringLiteral("SIS")));
    // The first snippet's first field has a default after the bar, so it shows filled at once; the
    // tenant field, with no default, stays a marker until typed.
    LibraryRows::insertSnippet("K1DW", QStringLiteral("Nagłówek"), "S1DS", " ",
                               LibraryRows::rtfOf({"Umowa zawarta w \\{\\{Miejscowo\\'9c\\'e6|Warszawa\\}\\} z \\{\\{Najemca\\}\\}."}));
    LibraryRows::insertSnippet("K2DW", QStringLiteral("Przedmiot"), "S1DS", " ",
                               LibraryRows::rtfOf({"\\'a7", "Najemca \\{\\{ najemca \\}\\} najmuje lokal."}));
    LibraryRows::insertSnippet("K3DW", QStringLiteral("Podpisy"), "S1DS", " ", LibraryRows::rtfOf({"Podpis: \\{\\{NAJEMCA\\}\\}"}));
    LibraryRows::insertSnippet("K4DW", QStringLiteral("Zwrot"), "S1DS", " ",
                               LibraryRows::rtfOf({"Zwrot kluczy przez \\{\\{Najemca\\}\\}."}));
    // The schema lists K1DW, K2DW and K3DW in that order; K4DW is left out.
    LibraryRows::insertSchema("S1DS", QStringLiteral("Umowa najmu"), LibraryRows::schemaContent({"K1DW", "K2DW", "K3DW"}));
    start();
}

// Used by init and again to restart the window on the same database, so values and settings
// written by one window can be read by the next.
void TestFields::start()
{
    m_window = std::make_unique<StartedWindow>(m_db->path(), QStringLiteral("devov"));
    QCOMPARE(m_window->started, TForm1::StartResult::Running);
    m_form = m_window->form.get();
    m_pane = m_form->fieldsPane();
    m_dialogs = &m_window->dialogs;
}

void TestFields::cleanup()
{
    m_window.reset();
    m_db.reset();
}

void TestFields::chooseSchema(const QString &key)
{
    // SelectKey returns the row of the key, below zero when it is missing; CBSchemSelect then
    // composes the document from that schema.
    QVERIFY(m_form->schemas()->CBSchem->SelectKey(key) >= 0);
    m_form->schemas()->CBSchemSelect();
}

void TestFields::typeTenant()
{
    QLineEdit *edit = m_pane->editOf(QStringLiteral("Najemca"));
    QVERIFY(edit);
    QTest::keyClicks(edit, Tenant);
    // The three snippets write the field as {{Najemca}}, {{ najemca }} and {{NAJEMCA}}; reaching 3
    // shows that case and inner spaces do not make them separate fields. QTRY because the document
    // follows the typing later.
    QTRY_COMPARE(text().count(Tenant), 3);
}

void TestFields::typedOnceShownEverywhere()
{
    chooseSchema("S1DS");
    QVERIFY(m_pane->wantsToShow());
    // The default fills the place field; the unfilled markers stay with their own spaces and case,
    // and the two-part snippet's paragraphs are joined by a line break.
    QCOMPARE(text(), QStringLiteral("Umowa zawarta w Warszawa z {{Najemca}}.\n§1\nNajemca {{ najemca }} najmuje lokal.\n"
                                    "Podpis: {{NAJEMCA}}\n"));
    typeTenant();
    QCOMPARE(text(), QStringLiteral("Umowa zawarta w Warszawa z Jan Kowalski.\n§1\nNajemca Jan Kowalski najmuje lokal.\n"
                                    "Podpis: Jan Kowalski\n"));
    // Nothing the user would lose: no question before a recomposition, none at close.
    QVERIFY(!m_form->schemas()->documentChanged());
    QVERIFY(!m_form->REdit()->isModified());
    // Each schema entry still selects its own snippet's text.
    SchemaListBox *list = m_form->schemas()->LBSchem;
    // Row 2 is the third snippet; its range must cover the filled text, not the shorter marker it
    // replaced.
    list->selectRow(2);
    m_form->schemas()->ShowSnippetRange();
    QCOMPARE(m_form->REdit()->selectedText(), QStringLiteral("Podpis: Jan Kowalski"));
    // The second snippet's range spans both its paragraphs.
    list->selectRow(1);
    m_form->schemas()->ShowSnippetRange();
    QCOMPARE(m_form->REdit()->selectedText(), QStringLiteral("§1\nNajemca Jan Kowalski najmuje lokal."));
    QVERIFY(m_dialogs->shown().isEmpty());
}

void TestFields::recomposingKeepsValuesWithoutAQuestion()
{
    chooseSchema("S1DS");
    typeTenant();
    SchemaListBox *list = m_form->schemas()->LBSchem;
    list->selectRow(0);
    // Ctrl+Down moves the first entry down one place, so K1DW and K2DW swap while the three values
    // stay.
    QTest::keyClick(list, Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(list->keys(), (QStringList{"K2DW", "K1DW", "K3DW"}));
    QCOMPARE(text().count(Tenant), 3);
    QVERIFY(!text().contains(QStringLiteral("{{")));

    // "Wstaw wszystkie" brings the fourth snippet: its place is filled too.
    QVERIFY(m_form->snippets()->CBWyc->SelectKey("S1DS") >= 0);
    m_form->snippets()->CBWycSelect();
    m_form->menu().Wstawwszystkiedoschematu1->trigger();
    QCOMPARE(list->count(), 4);
    QCOMPARE(text().count(Tenant), 4);
    const DocumentFields &fields = m_pane->documentFields();
    // The count of a field follows the document: the fourth snippet added one more place, 4 in
    // all.
    QCOMPARE(fields.fields().at(fields.indexOf(fields::FieldKey(u"Najemca"))).count, 4);
    QVERIFY(m_dialogs->shown().isEmpty());

    // The schema chosen again asks its own question and gets its values.
    m_dialogs->answerYes();
    chooseSchema("S1DS");
    QCOMPARE(m_dialogs->texts(), QStringList{"Zamienić treść dokumentu wg wybranego schematu?"});
    QCOMPARE(text().count(Tenant), 3);

    // A real edit still asks.
    m_form->menu().Pozwledytowa1->trigger();
    m_form->REdit()->setSelection(0, 0);
    QTest::keyClicks(m_form->REdit(), QStringLiteral("X"));
    m_dialogs->clear();
    // After a real edit clearing asks; No keeps the document, and the Yes that follows clears it,
    // after which the pane no longer wants to show.
    m_dialogs->answerNo();
    m_form->menu().Wyczy1->trigger();
    QCOMPARE(m_dialogs->texts(), QStringList{QString::fromUtf8(SchemaComposer::RecomposeQuestion)});
    m_dialogs->answerYes();
    m_form->menu().Wyczy1->trigger();
    QVERIFY(!m_pane->wantsToShow());
}

void TestFields::unfilledFieldsAskBeforeLeaving()
{
    FakeDialogs fake;
    m_form->documentFiles()->setDialogs(&fake);
    QTemporaryDir dir;
    fake.fileName = dir.filePath(QStringLiteral("umowa.rtf"));
    chooseSchema("S1DS");
    const QString question = QStringLiteral("Niewypełnione pola: Najemca. Kontynuować?");
    // Each of the three items asks about the unfilled field before anything else; with No the file
    // dialog is never asked and no file is written.
    for (QAction *item : {m_form->menu().Zapiszjako1, m_form->menu().Drukuj1, m_form->menu().ZapiszjakoPDF1}) {
        m_dialogs->clear();
        m_dialogs->answerNo();
        item->trigger();
        QCOMPARE(m_dialogs->texts(), QStringList{question});
    }
    QVERIFY(fake.asked.isEmpty()); // No returns to the document
    QVERIFY(!m_form->schemas()->documentChanged());
    QVERIFY(!QFile::exists(fake.fileName));
    m_dialogs->clear();
    // Yes lets the save go on with the markers still in it.
    m_dialogs->answerYes();
    m_form->menu().Zapiszjako1->trigger();
    QCOMPARE(fake.asked, QStringList{"save"});
    QVERIFY(QFile::exists(fake.fileName));

    // Once the field is filled no question comes; the print dialog is asked and declined by the
    // fake.
    typeTenant();
    m_dialogs->clear();
    m_form->menu().Drukuj1->trigger();
    QCOMPARE(fake.asked, (QStringList{"save", "print"}));
    QVERIFY(m_dialogs->shown().isEmpty());
}

// What leaves the program carries the values: RTF read by another program,
// the PDF's text, the clipboard's HTML and plain text.
void TestFields::filledDocumentsLeaveFilled()
{
    FakeDialogs fake;
    m_form->documentFiles()->setDialogs(&fake);
    QTemporaryDir dir;
    chooseSchema("S1DS");
    typeTenant();

    fake.fileName = dir.filePath(QStringLiteral("umowa.rtf"));
    m_form->menu().Zapiszjako1->trigger();
    fake.fileName = dir.filePath(QStringLiteral("umowa.pdf"));
    m_form->menu().ZapiszjakoPDF1->trigger();
    QVERIFY(m_dialogs->shown().isEmpty());

    m_form->menu().Kopiuj2->trigger();
    const QMimeData *copied = QApplication::clipboard()->mimeData();
    // Both the plain text and the HTML of the clipboard must hold the filled value, and the HTML
    // must hold no marker.
    QCOMPARE(copied->text().count(Tenant), 3);
    QTextDocument html;
    html.setHtml(copied->html());
    QCOMPARE(html.toPlainText().count(Tenant), 3);
    QVERIFY(!copied->html().contains(QStringLiteral("{{")));
    QVERIFY(m_form->statusBar()->currentMessage().isEmpty());

    // Copied with a field emptied: said in the status bar, not asked.
    m_pane->setValues({{QStringLiteral("Miejscowość"), QString()}});
    m_dialogs->clear();
    m_form->menu().Kopiuj2->trigger();
    QCOMPARE(m_dialogs->texts(), QStringList{"Dokument skopiowano"});
    QCOMPARE(m_form->statusBar()->currentMessage(),
             QStringLiteral("Skopiowano dokument z niewypełnionymi polami: Miejscowość"));

    const QString rtfText = runTool(QStringLiteral("unrtf"), {QStringLiteral("--text"), dir.filePath(QStringLiteral("umowa.rtf"))});
    const QString pdfText = runTool(QStringLiteral("pdftotext"), {dir.filePath(QStringLiteral("umowa.pdf")), QStringLiteral("-")});
    // The skip comes last, so everything checked in the program itself has already run.
    if (rtfText.isNull() || pdfText.isNull())
        QSKIP("unrtf or pdftotext is not installed (scripts/install-deps.sh installs them)");
    QCOMPARE(rtfText.count(Tenant), 3);
    QVERIFY2(!rtfText.contains(QStringLiteral("{{")), qPrintable(rtfText));
    QCOMPARE(pdfText.count(Tenant), 3);
    QVERIFY(pdfText.contains(QStringLiteral("Umowa zawarta w Warszawa")));
}

void TestFields::storedSnippetsAreNeverChanged()
{
    // The stored blobs are read before any filling, then compared after the fill and after each
    // new snippet is stored.
    QList<StoredSnippet> before;
    for (const char *title : {"Nagłówek", "Przedmiot", "Podpisy"})
        before << StoredSnippet::byTitle(QString::fromUtf8(title));
    chooseSchema("S1DS");
    typeTenant();
    m_pane->setValues({{QStringLiteral("miejscowość"), QStringLiteral("Kraków")}});
    for (const StoredSnippet &stored : before)
        QCOMPARE(StoredSnippet::byTitle(stored.title).blob, stored.blob);

    // A passage stored from the document holds what the user sees.
    QVERIFY(m_form->snippets()->CBWyc->SelectKey("S1DS") >= 0);
    m_form->snippets()->CBWycSelect();
    const int start = int(text().indexOf(QStringLiteral("Najemca Jan")));
    // Twenty characters: "Najemca " (8) and the 12 of Tenant, so the stored snippet holds the
    // value, not the marker.
    m_form->REdit()->setSelection(start, 20);
    QVERIFY(m_form->snippetCommands()->CreateSnippetFromSelection(QStringLiteral("Z wartością"), false));
    QCOMPARE(StoredSnippet::byTitle(QStringLiteral("Z wartością")).text, QStringLiteral("Najemca Jan Kowalski"));

    // An unfilled field stored alone keeps its marker.
    m_pane->setValues({{QStringLiteral("miejscowość"), QString()}});
    // With the field emptied the document shows the marker with its default again, and a snippet
    // stored from it keeps that marker as text.
    const QString marker = QStringLiteral("{{Miejscowość|Warszawa}}");
    m_form->REdit()->setSelection(int(text().indexOf(marker)), int(marker.size()));
    QVERIFY(m_form->snippetCommands()->CreateSnippetFromSelection(QStringLiteral("Pole"), false));
    QCOMPARE(StoredSnippet::byTitle(QStringLiteral("Pole")).text, marker);
    for (const StoredSnippet &stored : before)
        QCOMPARE(StoredSnippet::byTitle(stored.title).blob, stored.blob);
}

// Remembered values live in the user's data folder under the database's
// identity and come back at the next start; a damaged file is noted.
void TestFields::valuesFileOfTheDatabase()
{
    chooseSchema("S1DS");
    typeTenant();
    // The button is found by its caption, since it is reached through the pane's children.
    QPushButton *remember = nullptr;
    for (QPushButton *button : m_pane->findChildren<QPushButton *>())
        if (button->text() == QString::fromUtf8(FieldsPane::RememberCaption))
            remember = button;
    QVERIFY(remember);
    remember->click();
    // The file is named after the database's identity under "pola" in the program's data folder.
    const QString path =
        QDir(mojeInstal::ProgramDataFolder()).filePath(QStringLiteral("pola/%1.json").arg(DatabaseIdentity()));
    QVERIFY2(QFile::exists(path), qPrintable(path));

    m_window.reset();
    start();
    chooseSchema("S1DS");
    // The restarted window gets the remembered value at once; the lower-case key finds the same
    // field.
    QCOMPARE(text().count(Tenant), 3);
    QCOMPARE(m_pane->editOf(QStringLiteral("najemca"))->text(), Tenant);

    m_window.reset();
    QFile damaged(path);
    QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Cut off in the middle, so the file is no longer valid JSON.
    damaged.write("{\"format\": 1, \"schemas\": ");
    damaged.close();
    start();
    QVERIFY(m_form->statusBar()->currentMessage().contains(QStringLiteral("uszkodzony")));
    chooseSchema("S1DS");
    // Nothing from the damaged file is applied; the file is removed afterwards so later tests
    // start without remembered values.
    QCOMPARE(text().count(Tenant), 0);
    QFile::remove(path);
}

void TestFields::menuItems()
{
    QAction *insert = m_form->menu().Wstawpole1;
    QAction *shown = m_form->menu().Poladokumentu1;
    // Inserting a field needs an editable document; the pane's menu item starts checked.
    QVERIFY(!insert->isEnabled());
    QVERIFY(shown->isEnabled() && shown->isCheckable() && shown->isChecked());
    chooseSchema("S1DS");
    QVERIFY(!insert->isEnabled()); // a composed document is read-only
    m_form->menu().Pozwledytowa1->trigger();
    QVERIFY(insert->isEnabled());
    m_form->REdit()->setSelection(0, 0);
    // The queued text is the answer to the field name question; the field is put at the caret at
    // the start.
    m_dialogs->answerText(QStringLiteral("Data zawarcia"));
    insert->trigger();
    QVERIFY(text().startsWith(QStringLiteral("{{Data zawarcia}}Umowa")));
    QVERIFY(m_form->schemas()->documentChanged()); // the user's own edit

    // The user's choice to hide the pane holds for the next run.
    shown->trigger();
    QVERIFY(m_pane->userHidden());
    QVERIFY(!m_pane->wantsToShow());
    m_window.reset();
    start();
    QVERIFY(m_pane->userHidden());
    QVERIFY(!m_form->menu().Poladokumentu1->isChecked());
    m_form->menu().Poladokumentu1->trigger();
    QVERIFY(!m_pane->userHidden());
    QVERIFY(!mojeInstal::OpenProgramSettings()->value(QStringLiteral("PolaDokumentu/ukryte")).toBool());
}

// In the window: Ctrl+Z and "Cofnij" after a fill take the value back from
// every place and the pane, in order with the user's own typing; undoing a
// fill is no edit that a recomposition would ask about; "Cofnij" is off
// while there is nothing to undo; the status bar counts the filled text.
void TestFields::undoAfterAFill()
{
    chooseSchema("S1DS");
    m_form->menu().Pozwledytowa1->trigger();
    QAction *undo = m_form->TBREdit()->button(QStringLiteral("TBCofnij"));
    // Undo is off for a freshly composed document; the counts read now are compared once the fill
    // is undone.
    QVERIFY(!undo->isEnabled());
    QLabel *counts = m_form->findChild<QLabel *>(QStringLiteral("StatusCounts"));
    QVERIFY(counts);
    const QString composedCounts = counts->text();

    typeTenant();
    QVERIFY(undo->isEnabled());
    QVERIFY(counts->text() != composedCounts);
    // One undo removes the value from all three places and from the pane's edit, and the counts
    // return to their composed values.
    undo->trigger();
    QCOMPARE(text().count(Tenant), 0);
    QCOMPARE(m_pane->editOf(QStringLiteral("Najemca"))->text(), QString());
    QCOMPARE(counts->text(), composedCounts);
    QVERIFY(!undo->isEnabled());
    // Undoing a fill leaves no change of the user's, so a recomposition would not ask.
    QVERIFY(!m_form->schemas()->documentChanged()); // nothing of the user's to lose
    QVERIFY(!m_form->REdit()->isModified());

    // Typing in the document before and after a fill, undone in order.
    RichEdit *editor = m_form->REdit();
    editor->setSelection(0, 0);
    QTest::keyClicks(editor, QStringLiteral("Przed. "));
    typeTenant();
    // Emitted as leaving the edit would, before the typing goes on in the editor.
    Q_EMIT m_pane->editOf(QStringLiteral("Najemca"))->editingFinished();
    editor->setFocus();
    editor->setSelection(int(text().indexOf(QStringLiteral("Podpis"))), 0);
    QTest::keyClicks(editor, QStringLiteral("Po. "));
    // Three undo steps run newest first: the typing after the fill, then the fill, then the typing
    // before it, after which undo is off again.
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(!text().contains(QStringLiteral("Po. ")));
    QCOMPARE(text().count(Tenant), 3);
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(text().count(Tenant), 0);
    QVERIFY(text().startsWith(QStringLiteral("Przed. ")));
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(text().startsWith(QStringLiteral("Umowa zawarta w Warszawa z {{Najemca}}.")));
    QVERIFY(!undo->isEnabled());
    QVERIFY(m_dialogs->shown().isEmpty());
}

QTEST_MAIN(TestFields)
#include "tst_fields.moc"

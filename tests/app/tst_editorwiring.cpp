// The started main window's editor: the date menu and the start indents set
// at start, the document commands reached from the "Dokument" menu and the
// toolbar, the ruler following the caret, and Qt's own texts in Polish.

#include "app/LaunchCheck.h"
#include "app/MainMenu.h"
#include "app/QtTranslations.h"
#include "app/Unit1.h"
#include "app/messTes.h"
#include "app/mojeInstal.h"
#include "editor/DocumentFiles.h"
#include "editor/FileDialogs.h"
#include "editor/FormatActions.h"
#include "editor/SpellingDecoration.h"
#include "editor/FormatToolBar.h"
#include "editor/RichEdit.h"
#include "editor/Ruler.h"
#include "editor/RulerMarker.h"
#include "store/ConnectionSettings.h"
#include "store/Tables.h"
#include "store/mojeDB.h"
#include "tests/app/StartedWindow.h"
#include "tests/common/TestDatabase.h"
#include "ui/DialogResponder.h"
#include "ui/FoliantoApplication.h"
#include "ui/ScriptedResponder.h"

#include <QAction>
#include <QDBusConnection>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Stands in for the file dialogs: each call appends its kind to asked, in call order, and returns
// the preset fileName; choosePrinter returns false, so printing stops without a printer.
class FakeDialogs : public DocumentFileDialogs {
public:
    QString fileName;
    QStringList asked;
    QString openFileName(QWidget *) override { asked << "open"; return fileName; }
    QString saveFileName(QWidget *) override { asked << "save"; return fileName; }
    QString pdfFileName(QWidget *) override { asked << "pdf"; return fileName; }
    bool choosePrinter(QWidget *, QPrinter &) override { asked << "print"; return false; }
};

} // namespace

class TestEditorWiring : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void startCaptionsDatesAndSetsIndents();
    void documentCommandsInBothEditorStates();
    void rulerFollowsTheCaret();
    void qtTextsInPolish();
    void spellingSwitchIsRemembered();

private:
    // Finds a menu action by its object name; the tests use the names of the window's own items.
    QAction *item(const char *name) { return Unit1::MenuItem(*m_form, QLatin1String(name)); }

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<StartedWindow> m_window;
    TForm1 *m_form = nullptr;
    ScriptedResponder *m_dialogs = nullptr;
};

// Each test gets a fresh database with one user row; the letters "SIS" bind text, integer, text.
// The window must reach Running, else the rest is meaningless.
void TestEditorWiring::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    QVERIFY(ExecStatement(QLatin1String(Sql::InsertUser), {"devov", 1, "2024-01-01 08:00:00"}, QStringLiteral("SIS")));
    m_window = std::make_unique<StartedWindow>(m_db->path(), QStringLiteral("devov"));
    QCOMPARE(m_window->started, TForm1::StartResult::Running);
    m_form = m_window->form.get();
    m_dialogs = &m_window->dialogs;
}

// The window goes before the database it was started on.
void TestEditorWiring::cleanup()
{
    m_window.reset();
    m_db.reset();
}

void TestEditorWiring::startCaptionsDatesAndSetsIndents()
{
    const QList<QAction *> dates = m_form->TBREdit()->dateMenu()->actions();
    const QDate today = QDate::currentDate();
    // The first date entry uses the fixed yyyy-MM-dd form, the second the system locale's month
    // name, so both are built here from today's date.
    QCOMPARE(dates[0]->text(), QStringLiteral("Datę ") + today.toString(QStringLiteral("yyyy-MM-dd")));
    QCOMPARE(dates[1]->text(), QStringLiteral("Datę ") + QLocale::system().toString(today, QStringLiteral("d MMMM yyyy")));

    RichEdit *editor = m_form->REdit();
    // The start indents are 15, 15 and 15, and setting them must leave the document unmodified and
    // with nothing to undo.
    QCOMPARE(editor->indents(), (richtext::ParaIndents{15, 15, 15}));
    QVERIFY(!editor->isModified());
    QVERIFY(!editor->document()->isUndoAvailable());
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    Ruler *ruler = m_form->Panel6();
    QCOMPARE(ruler->PoczAkap()->x(), 22);
    QCOMPARE(ruler->LMarg()->x(), 42);
    // QTRY because the right margin depends on the editor's client width, which is known only once
    // the shown window is laid out.
    QTRY_COMPARE(ruler->PMarg()->x(), editor->clientWidth() - 34);
}

// "Zapisz jako ...", "Drukuj ..." and "Zapisz jako PDF ..." work in both
// states; opening a file and the dates only once editing is on.
void TestEditorWiring::documentCommandsInBothEditorStates()
{
    FakeDialogs fake;
    m_form->documentFiles()->setDialogs(&fake);
    QTemporaryDir dir;
    RichEdit *editor = m_form->REdit();
    // The RTF's escape becomes the section sign; the read-only state is the one the three save and
    // print items must also work in.
    editor->loadRtf("{\\rtf1\\ansi\\ansicpg1250 \\'a7 1 Przedmiot umowy\\par}");
    editor->setReadOnly(true);

    fake.fileName = dir.filePath(QStringLiteral("umowa.rtf"));
    // The file name is switched to the PDF just before its item, so the RTF and the PDF end up as
    // two separate files; the trigger order gives the order of asked.
    for (const char *name : {"Zapiszjako1", "Drukuj1", "ZapiszjakoPDF1"}) {
        QVERIFY2(item(name)->isEnabled(), name);
        if (qstrcmp(name, "ZapiszjakoPDF1") == 0)
            fake.fileName = dir.filePath(QStringLiteral("umowa.pdf"));
        item(name)->trigger();
    }
    // Print was asked but cancelled by choosePrinter returning false, so only the two files exist.
    QCOMPARE(fake.asked, (QStringList{"save", "print", "pdf"}));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("umowa.rtf"))));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("umowa.pdf"))));
    QAction *open = m_form->TBREdit()->button(QStringLiteral("ToolButton1"));
    QVERIFY(!open->isEnabled());

    // Turns editing on; only then is the toolbar's open button enabled.
    item("Pozwledytowa1")->trigger();
    QVERIFY(open->isEnabled());
    editor->setPlainText(QStringLiteral("inna treść"));
    fake.fileName = dir.filePath(QStringLiteral("umowa.rtf"));
    // Opening the saved umowa.rtf replaces the other text, showing the save of the read-only
    // document wrote the whole content.
    open->trigger();
    QCOMPARE(editor->plainText(), QStringLiteral("§ 1 Przedmiot umowy"));
    // The toolbar shows the opened document's format at once.
    QCOMPARE(m_form->TBREdit()->sizeBox()->value(), editor->size());

    // The first three characters are "§ 1"; the date replaces them, leaving " Przedmiot umowy"
    // after it.
    editor->setSelection(0, 3);
    m_form->TBREdit()->dateMenu()->actions()[0]->trigger();
    QCOMPARE(editor->plainText(),
             QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" Przedmiot umowy"));
    QVERIFY(m_dialogs->shown().isEmpty());
}

void TestEditorWiring::rulerFollowsTheCaret()
{
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    RichEdit *editor = m_form->REdit();
    editor->setReadOnly(false);
    editor->replaceSelection(QStringLiteral("pierwszy\ndrugi"));
    // The new indents apply to the caret's paragraph, the second one; the key release is the event
    // that makes the ruler catch up with them.
    editor->setFirstIndent(30);
    editor->setLeftIndent(0);
    QTest::keyRelease(editor, Qt::Key_Left);
    QCOMPARE(m_form->Panel6()->PoczAkap()->x(), 42);
    QCOMPARE(m_form->Panel6()->LMarg()->x(), 42);
    editor->setSelection(0, 0);
    QTest::mouseRelease(editor->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    // Back in the first paragraph, whose indents were not changed, the marker returns to the start
    // position of 22.
    QCOMPARE(m_form->Panel6()->PoczAkap()->x(), 22);
}

// Qt's own dialogs and menus speak Polish once the translations are in.
void TestEditorWiring::qtTextsInPolish()
{
    // Skips rather than fails when the system has no Polish translations to install.
    if (!Unit1::InstallQtTranslations(*qApp))
        QSKIP("Qt's Polish translations are not installed (qt6-translations-l10n)");
    QLineEdit line;
    const std::unique_ptr<QMenu> menu(line.createStandardContextMenu());
    QStringList captions;
    for (QAction *a : menu->actions())
        captions << a->text().section(QLatin1Char('\t'), 0, 0); // without the shortcut
    QVERIFY2(captions.contains(QStringLiteral("&Cofnij")), qPrintable(captions.join('|')));

    // The save dialog is one of Qt's, so its Cancel text shows the translation reached the dialogs
    // too.
    const auto save = CreateSaveDialog(m_form);
    auto *buttons = save->findChild<QDialogButtonBox *>();
    QVERIFY(buttons);
    QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Anuluj"));
}

// "Sprawdzaj pisownię" starts checked, switches the check, and the next
// window starts as the user left it.
void TestEditorWiring::spellingSwitchIsRemembered()
{
    QAction *check = item("Sprawdzajpisowni1");
    QVERIFY(check->isCheckable());
    QVERIFY(check->isEnabled());
    QVERIFY(check->isChecked());
    QVERIFY(m_form->spelling()->isEnabled());
    // The check is on but does nothing until the document can be edited.
    QVERIFY(!m_form->spelling()->isActive()); // the document is read-only at start
    m_form->formatActions()->Pozwledytowa1Click();
    QVERIFY(m_form->spelling()->isActive());

    check->trigger();
    QVERIFY(!check->isChecked());
    QVERIFY(!m_form->spelling()->isEnabled());
    QVERIFY(!m_form->spelling()->isActive());

    // A new window on the same database must read the switch as it was left; the settings live in
    // the private config folder set in main.
    m_window.reset();
    m_window = std::make_unique<StartedWindow>(m_db->path(), QStringLiteral("devov"));
    m_form = m_window->form.get();
    QVERIFY(!item("Sprawdzajpisowni1")->isChecked());
    QVERIFY(!m_form->spelling()->isEnabled());
    item("Sprawdzajpisowni1")->trigger();
    QVERIFY(m_form->spelling()->isEnabled());
    m_window.reset();
    // Switching it back on is remembered the same way.
    m_window = std::make_unique<StartedWindow>(m_db->path(), QStringLiteral("devov"));
    m_form = m_window->form.get();
    QVERIFY(item("Sprawdzajpisowni1")->isChecked());
}

int main(int argc, char **argv)
{
    // Private settings: the tests write the host's "serverName".
    QTemporaryDir config;
    // Set before the application starts, so the host settings written by StartedWindow stay in a
    // temporary folder.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    FoliantoApplication app(argc, argv);
    InstallDialogFailureReporter();
    TestEditorWiring test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_editorwiring.moc"

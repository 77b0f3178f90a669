// The main window with the library wired in: the start fills both selectors
// and the font list, and the menu and drop paths reach the rooms' commands.

#include "app/LaunchCheck.h"
#include "app/MainMenu.h"
#include "app/Unit1.h"
#include "app/messTes.h"
#include "app/mojeInstal.h"
#include "editor/FormatToolBar.h"
#include "editor/RichEdit.h"
#include "schemas/SchemaComposer.h"
#include "schemas/SchemaListBox.h"
#include "search/SearchIndex.h"
#include "snippets/ContentSearchWindow.h"
#include "snippets/SnippetLibrary.h"
#include "snippets/SnippetListBox.h"
#include "store/ConnectionSettings.h"
#include "store/Tables.h"
#include "tests/common/KeyedEntryText.h"
#include "tests/app/StartedWindow.h"
#include "tests/common/TestDatabase.h"
#include "tests/schemas/LibraryRows.h"
#include "ui/DialogResponder.h"
#include "ui/FoliantoApplication.h"
#include "ui/ScriptedResponder.h"
#include "ui/TNVXComboBox.h"

#include <QAction>
#include <QComboBox>
#include <QDBusConnection>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

// Checks a main window that has been through its start against a fresh database holding one user,
// two snippets and one schema. init builds the database and starts the window as that user, and
// each test drives the window through menu items, room commands, direct drop calls or simulated
// keys and clicks. cleanup drops the window before the database. Dialogs go to a scripted
// responder owned by the started window: answers are queued on it before a command, and tests
// compare the texts it recorded.
class TestLibraryWiring : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void startFillsSelectorsAndFonts();
    void menuCommandsReachTheRooms();
    void dropFromSnippetListComposes();
    void radioItemsFollowEveryModeSwitch();
    void closeAsksOnlyOverEdits_data();
    void closeAsksOnlyOverEdits();
    void snippetCommandsFromTheMenu();
    void renameFollowsItsMenuItem_data();
    void renameFollowsItsMenuItem();
    void contentSearchFromTheMenu();

private:
    // Owns the test database. The window is opened on its path, so cleanup resets the window
    // first.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<StartedWindow> m_window;
    // Non-owning pointers into m_window, valid only between init and cleanup.
    TForm1 *m_form = nullptr;
    ScriptedResponder *m_dialogs = nullptr;
};

void TestLibraryWiring::init()
{
    // A new database for every test function, so commands run by one test leave nothing for the
    // next.
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    // The user row must exist before the window starts as "devov" below; a failing QVERIFY here
    // ends the test function before the window is built.
    QVERIFY(ExecStatement(QLatin1String(Sql::InsertUser), {"devov", 1, "2024-01-01 08:00:00"}, QStringLiteral("SIS")));
    // Both snippets are stored under the key "S1DS", which the tests later pick in the snippet
    // selector; the schema's own content names only W1DW.
    LibraryRows::insertSnippet("W1DW", QStringLiteral("Przedmiot"), "S1DS", " ",
                               LibraryRows::rtfOf({QStringLiteral("\\'a7 Przedmiot umowy")}));
    LibraryRows::insertSnippet("W2DW", QStringLiteral("Cena"), "S1DS", " ",
                               LibraryRows::rtfOf({QStringLiteral("\\'a7 Cena")}));
    LibraryRows::insertSchema("S1DS", QStringLiteral("Umowa sprzedaży"), LibraryRows::schemaContent({"W1DW"}));
    m_window = std::make_unique<StartedWindow>(m_db->path(), QStringLiteral("devov"));
    // Any other start result means the window did not come up, and every later step would run on a
    // half-started form.
    QCOMPARE(m_window->started, TForm1::StartResult::Running);
    m_form = m_window->form.get();
    m_dialogs = &m_window->dialogs;
}

void TestLibraryWiring::cleanup()
{
    m_window.reset();
    m_db.reset();
}

void TestLibraryWiring::startFillsSelectorsAndFonts()
{
    // The single schema row gives each selector exactly one entry, so one KeyedEntries value
    // checks both the schema selector and the snippet selector.
    const KeyedEntries entries{{QStringLiteral("Umowa sprzedaży"), "S1DS"}};
    QCOMPARE(m_form->schemas()->CBSchem->Items(), entries);
    QCOMPARE(m_form->snippets()->CBWyc->Items(), entries);
    QVERIFY(m_form->schemas()->CBSchem->isEnabled());
    QVERIFY(m_form->snippets()->CBWyc->isEnabled());
    // The font list is filled at start, while the document stays read-only and its toolbar stays
    // off until editing is allowed.
    QVERIFY(m_form->TBREdit()->fontList()->count() > 0);
    QVERIFY(m_form->REdit()->isReadOnly());
    QVERIFY(!m_form->TBREdit()->isEnabled());
}

void TestLibraryWiring::menuCommandsReachTheRooms()
{
    // Group mode changes the snippet column's label. Switching back leaves BySchema, the mode in
    // which the key "S1DS" is picked next.
    Unit1::MenuItem(*m_form, "Wybierajwggrup1")->trigger();
    QCOMPARE(m_form->snippets()->LabelWyc->text(), QStringLiteral("Wycinki wg grup"));
    Unit1::MenuItem(*m_form, "Wybierajwgschematw1")->trigger();
    QCOMPARE(m_form->snippets()->mode(), BrowseMode::BySchema);

    // CBWycSelect is called by hand after SelectKey, as in the other tests, to load that key's
    // snippets into LBWyc.
    m_form->snippets()->CBWyc->SelectKey("S1DS");
    m_form->snippets()->CBWycSelect();
    // Both snippets go into the schema list in LBWyc's order, Cena at row 0 and Przedmiot at row
    // 1. The document therefore numbers them §1 Cena and §2 Przedmiot umowy.
    Unit1::MenuItem(*m_form, "Wstawwszystkiedoschematu1")->trigger();
    QCOMPARE(m_form->schemas()->LBSchem->count(), 2);
    QVERIFY(m_form->REdit()->plainText().startsWith(QStringLiteral("§1 Cena\n§2 Przedmiot umowy")));

    // Allowing editing lifts both restrictions that startFillsSelectorsAndFonts saw at start.
    Unit1::MenuItem(*m_form, "Pozwledytowa1")->trigger();
    QVERIFY(!m_form->REdit()->isReadOnly());
    QVERIFY(m_form->TBREdit()->isEnabled());

    // Copy reports through a dialog; last() is the most recent text the responder recorded.
    Unit1::MenuItem(*m_form, "Kopiuj2")->trigger();
    QCOMPARE(m_dialogs->texts().last(), QStringLiteral("Dokument skopiowano"));

    // Clearing empties the schema list and the document together.
    Unit1::MenuItem(*m_form, "Wyczy1")->trigger();
    QCOMPARE(m_form->schemas()->LBSchem->count(), 0);
    QCOMPARE(m_form->REdit()->textLength(), 0);
}

void TestLibraryWiring::dropFromSnippetListComposes()
{
    m_form->snippets()->CBWyc->SelectKey("S1DS");
    m_form->snippets()->CBWycSelect();
    m_form->snippets()->LBWyc->setCurrentRow(1); // Przedmiot
    SchemaListBox *list = m_form->schemas()->LBSchem;
    // The drop handler is called directly with LBWyc as its source, without a real drag. The
    // expected entry shows that the source's current row is what gets added.
    list->LBSchemDragDrop(m_form->snippets()->LBWyc, QPoint(5, 5));
    QCOMPARE(list->entries(), (KeyedEntries{{QStringLiteral("Przedmiot"), "W1DW"}}));
    // The only entry is numbered §1 and left selected in the document, and the document stays
    // read-only: a drop composes without allowing edits.
    QCOMPARE(m_form->REdit()->selectedText(), QStringLiteral("§1 Przedmiot umowy"));
    QVERIFY(m_form->REdit()->isReadOnly());
}

void TestLibraryWiring::radioItemsFollowEveryModeSwitch()
{
    // Both radio items are looked up once, so every check below reads the same QAction objects
    // after each switch.
    QAction *bySchema = Unit1::MenuItem(*m_form, "Wybierajwgschematw1");
    QAction *byGroup = Unit1::MenuItem(*m_form, "Wybierajwggrup1");
    QVERIFY(bySchema->isChecked());
    // A command switches the mode without the menu.
    m_form->snippets()->Wybierajwggrup1Click();
    QVERIFY(byGroup->isChecked());
    QVERIFY(!bySchema->isChecked());
    m_form->snippets()->Wybierajwgschematw1Click();
    QVERIFY(bySchema->isChecked());
    QVERIFY(!byGroup->isChecked());
    // Triggering the menu item must change the mode as well as the check mark.
    byGroup->trigger();
    QCOMPARE(m_form->snippets()->mode(), BrowseMode::ByGroup);
    QVERIFY(byGroup->isChecked());
}

void TestLibraryWiring::closeAsksOnlyOverEdits_data()
{
    // edited: text is typed before closing; byHost: the close comes as the host's message instead
    // of close(); answer: the scripted button; asked: the close question must appear; closed: the
    // window ends hidden.
    QTest::addColumn<bool>("edited");
    QTest::addColumn<bool>("byHost");
    QTest::addColumn<int>("answer"); // 0: none scripted
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closed");
    // Without edits there is no question. With edits, No keeps the window and Yes closes it. A
    // host close never asks, even over edits.
    QTest::newRow("user, nothing typed") << false << false << 0 << false << true;
    QTest::newRow("user, edits, No") << true << false << int(MrNo) << true << false;
    QTest::newRow("user, edits, Yes") << true << false << int(MrYes) << true << true;
    QTest::newRow("host, edits") << true << true << 0 << false << true;
}

void TestLibraryWiring::closeAsksOnlyOverEdits()
{
    QFETCH(bool, edited);
    QFETCH(bool, byHost);
    QFETCH(int, answer);
    // The window must be shown and exposed for close() and isVisible() to mean anything, and for
    // key clicks to reach the editor.
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    // A schema is loaded and editing allowed, so the typed text lands in an editable document.
    m_form->schemas()->CBSchem->SelectKey("S1DS");
    m_form->schemas()->CBSchemSelect();
    Unit1::MenuItem(*m_form, "Pozwledytowa1")->trigger();
    if (edited) {
        // Moving to End makes " Dopisek" follow the schema text instead of landing at the cursor's
        // start position.
        m_form->REdit()->moveCursor(QTextCursor::End);
        QTest::keyClicks(m_form->REdit(), QStringLiteral(" Dopisek"));
    }
    // Drops the dialogs recorded during setup, so texts() holds only what the close showed.
    m_dialogs->clear();
    // An answer of 0 scripts nothing; every row that expects the question scripts a button.
    if (answer)
        m_dialogs->answer(answer);

    // WndProc is reached by name through the meta-object system. It must be invokable with exactly
    // these three argument types, or invokeMethod returns false and the QVERIFY fails.
    if (byHost)
        QVERIFY(QMetaObject::invokeMethod(m_form, "WndProc",
                                          Q_ARG(QString, QLatin1String(messTes::HostCloseMessage)),
                                          Q_ARG(quint32, 0), Q_ARG(quint32, 0)));
    else
        m_form->close();

    QFETCH(bool, asked);
    QFETCH(bool, closed);
    // An exact list comparison, so asking twice, or asking when nothing was typed, fails the row.
    QCOMPARE(m_dialogs->texts(), asked ? QStringList{QString::fromUtf8(TForm1::CloseQuestion)} : QStringList());
    QCOMPARE(m_form->isVisible(), !closed);
    // After No, the typed text must still be in the document.
    if (!closed)
        QVERIFY(m_form->REdit()->plainText().contains(QStringLiteral("Dopisek")));
}

void TestLibraryWiring::snippetCommandsFromTheMenu()
{
    // Every snippet command is enabled for this user after start; the item's name is the failure
    // message.
    for (const char *name : {"Zapamitajjakonowy2", "Utwrzautomatyczniezdokumentu1", "Zmie1", "Zmienazw1", "Usu2",
                             "Usuwszystkie1", "Znajdwycinek1", "Znajdwycinekzeschematu1"})
        QVERIFY2(Unit1::MenuItem(*m_form, name)->isEnabled(), name);

    // From group mode: the snippet's schema is chosen in schema mode, and
    // the radio items show the switch.
    m_form->schemas()->CBSchem->SelectKey("S1DS");
    m_form->schemas()->CBSchemSelect();
    // Row 0 is the schema list's only entry, W1DW, the snippet the command then looks up.
    m_form->schemas()->LBSchem->selectRow(0);
    Unit1::MenuItem(*m_form, "Wybierajwggrup1")->trigger();
    Unit1::MenuItem(*m_form, "Znajdwycinekzeschematu1")->trigger();
    QVERIFY(Unit1::MenuItem(*m_form, "Wybierajwgschematw1")->isChecked());
    QCOMPARE(m_form->snippets()->CBWyc->SelectedKey(), QStringLiteral("S1DS"));
    QCOMPARE(m_form->snippets()->LBWyc->selectedKey(), QStringLiteral("W1DW"));

    // The answer is queued before the trigger. Mixed-case "cEN" still finds only Cena (W2DW),
    // since "Przedmiot" does not contain it.
    m_dialogs->answerText(QStringLiteral("cEN"));
    Unit1::MenuItem(*m_form, "Znajdwycinek1")->trigger();
    QCOMPARE(m_form->snippets()->LBWyc->entries(), (KeyedEntries{{QStringLiteral("Cena"), "W2DW"}}));

    // A refusal ends the command with its warning, inside the menu's slot.
    m_form->REdit()->setSelection(0, 0);
    // Snapshot of the escaped-exception count. Equality afterwards shows that the refusal ended
    // inside the slot, with no exception leaving it.
    const int escaped = EscapedExceptionCount();
    Unit1::MenuItem(*m_form, "Zapamitajjakonowy2")->trigger();
    QCOMPARE(m_dialogs->texts().last(), QStringLiteral("Nie określono grupy wycinków"));
    QCOMPARE(EscapedExceptionCount(), escaped);
}

void TestLibraryWiring::renameFollowsItsMenuItem_data()
{
    // enabled: set on the Zmienazw1 item; doubleClick: a mouse double click instead of Return;
    // selected: whether row 0 is selected; shown: the dialog texts expected.
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("doubleClick");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QStringList>("shown");
    const QStringList prompt{QStringLiteral("Nowa nazwa wycinka:")};
    // With the item enabled, both gestures show the rename prompt. With it disabled they show
    // nothing, so the list's gestures obey the menu item's state.
    QTest::newRow("Enter") << true << false << true << prompt;
    QTest::newRow("double click") << true << true << true << prompt;
    QTest::newRow("Enter, item disabled") << false << false << true << QStringList();
    QTest::newRow("double click, item disabled") << false << true << true << QStringList();
    // The warning ends the rename without reaching back into the list.
    QTest::newRow("Enter, nothing selected") << true << false << false
                                             << QStringList{QStringLiteral("Nie wskazano wycinka")};
}

void TestLibraryWiring::renameFollowsItsMenuItem()
{
    QFETCH(bool, enabled);
    QFETCH(bool, doubleClick);
    QFETCH(bool, selected);
    m_form->snippets()->CBWyc->SelectKey("S1DS");
    m_form->snippets()->CBWycSelect();
    SnippetListBox *list = m_form->snippets()->LBWyc;
    // Row -1 clears the selection.
    list->selectRow(selected ? 0 : -1);
    // Set directly, overriding whatever state start chose for the item.
    Unit1::MenuItem(*m_form, "Zmienazw1")->setEnabled(enabled);
    m_dialogs->clear();

    if (doubleClick)
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    else
        QTest::keyClick(list, Qt::Key_Return);

    // QTEST compares against the current row's "shown" column.
    QTEST(m_dialogs->texts(), "shown");
}

// Nothing of the search is opened at start; the menu item opens the window,
// whose results go into the main window's schema list.
void TestLibraryWiring::contentSearchFromTheMenu()
{
    // A private cache home, set before the search window exists, so anything the index writes goes
    // into this folder. The missing folder check proves that nothing was cached before the menu
    // was used.
    QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    QVERIFY(!m_form->contentSearch());
    QVERIFY(!QDir(cache.filePath(QStringLiteral("Norvex"))).exists());

    m_form->menu().Szukajwtreci1->trigger();
    ContentSearchWindow *search = m_form->contentSearch();
    QVERIFY(search);
    QVERIFY(search->isVisible());
    QCOMPARE(search->windowTitle(), QStringLiteral("Szukaj w treści wycinków"));
    // The index builds in the background. The wait ends when building turns false and fails after
    // 120000 ms.
    QVERIFY(QTest::qWaitFor([&] { return !search->index().state().building; }, 120000));
    search->EditSzukany->setText(QStringLiteral("cena"));
    QTest::keyClick(search->EditSzukany, Qt::Key_Return);
    QVERIFY(QTest::qWaitFor([&] { return !search->isBusy(); }, 60000)); // answered on the query thread
    // Only Cena's text contains "cena", so there is exactly one result.
    QCOMPARE(search->LBZnalezione->count(), 1);
    // Return on the result puts W2DW into the main window's schema list and its text into the
    // document.
    QTest::keyClick(search->LBZnalezione, Qt::Key_Return);
    QCOMPARE(m_form->schemas()->LBSchem->keys(), QStringList{"W2DW"});
    QVERIFY(m_form->REdit()->plainText().contains(QStringLiteral("Cena")));
    // The same window again, not a second one.
    m_form->menu().Szukajwtreci1->trigger();
    // Pointer equality shows that the second trigger reused the window.
    QCOMPARE(m_form->contentSearch(), search);
    // The whole search flow runs without a single dialog.
    QVERIFY(m_dialogs->shown().isEmpty());
    search->index().stop(); // before its folder goes with this test
}

int main(int argc, char **argv)
{
    // Private settings: the tests write the host's "serverName".
    QTemporaryDir config;
    // Set before FoliantoApplication is constructed, so any settings path resolved from then on
    // falls inside the temporary directory.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    FoliantoApplication app(argc, argv);
    InstallDialogFailureReporter();
    TestLibraryWiring test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_librarywiring.moc"

// The window "Szukaj w treści wycinków" on the snippet desk: its controls,
// results that follow typing, the preview's highlights, inserting a result
// into the schema list as a drop does (question over edits included), a
// drag onto the list, and "Pokaż na liście".

#include "lang/PolishDictionary.h"
#include "search/SearchIndex.h"
#include "snippets/ContentSearchWindow.h"
#include "tests/search/LegalLibrary.h"
#include "tests/snippets/SnippetDesk.h"
#include "ui/CommandRunner.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

Q_DECLARE_METATYPE(BrowseMode)

class TestContentSearchWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void controlsAndNames();
    void resultsFollowTyping();
    void previewHighlightsTheHits();
    void enterInsertsBelowTheSelectedEntry();
    void editsAreNotLostSilently();
    void dragOntoTheSchemaList();
    void showOnList_data();
    void showOnList();

private:
    // Puts text in the search line and presses Enter.
    void search(const QString &text);

    QTemporaryDir m_cache;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<SnippetDesk> m_desk;
    ContentSearchWindow *m_window = nullptr;
};

void TestContentSearchWindow::initTestCase()
{
    if (!PolishDictionary::instance().available())
        QSKIP("no Polish dictionary (package hunspell-pl)");
    // The index goes to the user's cache: here, a folder of the test's own.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_cache.path()));
}

void TestContentSearchWindow::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    LegalLibrary::fill();
    LibraryRows::insertSnippetGroup("G1", QStringLiteral("Najem"));
    QVERIFY(ExecStatement(QStringLiteral("update kd_wycinki set gidg='G1' where gid='W08DW'")));
    // Made in group mode (filed under the group), and under a schema that is gone.
    LibraryRows::insertSnippet("W13DW", QStringLiteral("Protokół zdawczy"), "G1", "G1",
                               LegalLibrary::rtfOf(QStringLiteral("Protokół zdawczo-odbiorczy lokalu.")));
    LibraryRows::insertSnippet("W14DW", QStringLiteral("Osierocony"), "GONEDS", " ",
                               LegalLibrary::rtfOf(QStringLiteral("Zapis bez schematu.")));

    m_desk = std::make_unique<SnippetDesk>();
    SchemaComposer *composer = m_desk->composer;
    m_window = new ContentSearchWindow(
        m_desk->library,
        {[composer](const KeyedEntry &entry) { return composer->InsertSnippet(entry); },
         [composer](QWidget *source, std::function<KeyedEntry()> dragged) {
             composer->addSnippetSource(source, std::move(dragged));
         }},
        &m_desk->window);
    QVERIFY(RunCommand([&] { m_window->Szukajwtreci1Click(); }));
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QVERIFY(QTest::qWaitFor([&] { return !m_window->index().state().building; }, 120000));
}

void TestContentSearchWindow::cleanup()
{
    delete m_window;
    m_desk.reset();
    m_db.reset();
}

void TestContentSearchWindow::search(const QString &text)
{
    m_window->EditSzukany->setText(text);
    QTest::keyClick(m_window->EditSzukany, Qt::Key_Return);
}

void TestContentSearchWindow::controlsAndNames()
{
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Szukaj w treści wycinków"));
    QVERIFY(m_window->isWindow());
    QVERIFY(!m_window->isModal());
    QCOMPARE(m_window->EditSzukany->accessibleName(), QStringLiteral("Szukany tekst"));
    QCOMPARE(m_window->LBZnalezione->accessibleName(), QStringLiteral("Znalezione wycinki"));
    QCOMPARE(m_window->REPodglad->accessibleName(), QStringLiteral("Podgląd wyniku"));
    QVERIFY(m_window->REPodglad->isReadOnly());
    QCOMPARE(m_window->BPokazNaLiscie->text(), QStringLiteral("Pokaż na liście"));
    QCOMPARE(m_window->BPokazNaLiscie->accessibleName(), QStringLiteral("Pokaż na liście"));
    QVERIFY(m_window->EditSzukany->hasFocus());
    // The index is in the user's cache, one folder per database.
    QVERIFY(QDir(m_cache.filePath(QStringLiteral("Norvex/Folianto/index"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size() == 1);
}

void TestContentSearchWindow::resultsFollowTyping()
{
    QTest::keyClicks(m_window->EditSzukany, QStringLiteral("umowy najmu"));
    // Nothing runs before the typing pauses.
    QCOMPARE(m_window->LBZnalezione->count(), 0);
    QTRY_COMPARE(m_window->LBZnalezione->count(), 2);
    QCOMPARE(m_window->LabelStan->text(), QStringLiteral("2 wycinki"));
    QCOMPARE(SnippetDesk::titlesOf(m_window->LBZnalezione->entries()),
             (QStringList{QStringLiteral("Przedmiot"), QStringLiteral("Oświadczenie najemcy")}));
    const QString name = m_window->LBZnalezione->item(0)->data(Qt::AccessibleTextRole).toString();
    QVERIFY2(name.startsWith(QStringLiteral("Przedmiot, Umowa najmu lokalu: ")), qPrintable(name));
    QVERIFY(name.contains(QStringLiteral("umowy najmu")));
    QCOMPARE(m_window->LBZnalezione->selectedRow(), 0); // the best one is shown

    // Enter searches at once.
    m_window->EditSzukany->setText(QStringLiteral("hipoteka"));
    QTest::keyClick(m_window->EditSzukany, Qt::Key_Return);
    QCOMPARE(m_window->LBZnalezione->count(), 0);
    QCOMPARE(m_window->LabelStan->text(), QStringLiteral("Nie znaleziono wycinków"));
    QVERIFY(m_window->REPodglad->plainText().isEmpty());

    search(QStringLiteral("umow*"));
    QCOMPARE(m_window->LabelStan->text(), QStringLiteral("8 wycinków"));
}

void TestContentSearchWindow::previewHighlightsTheHits()
{
    search(QStringLiteral("\"kaucja zwracana\""));
    QCOMPARE(m_window->LBZnalezione->count(), 1);
    QVERIFY(m_window->REPodglad->plainText().contains(QStringLiteral("Kaucja zwracana jest w terminie")));
    QStringList marked;
    for (const QTextEdit::ExtraSelection &mark : m_window->REPodglad->extraSelections())
        marked << mark.cursor.selectedText();
    // Every form of both words, in the text as it is written.
    QCOMPARE(marked, (QStringList{"kaucję", "Kaucja", "zwracana"}));
}

void TestContentSearchWindow::enterInsertsBelowTheSelectedEntry()
{
    SchemaListBox *list = m_desk->composer->LBSchem;
    m_desk->composer->InsertSnippet({QStringLiteral("Czynsz"), "W02DW"});
    m_desk->composer->InsertSnippet({QStringLiteral("Przedmiot"), "W04DW"});
    list->selectRow(0);
    search(QStringLiteral("kaucja zwracana"));
    QCOMPARE(m_window->LBZnalezione->count(), 1);
    QTest::keyClick(m_window->LBZnalezione, Qt::Key_Return);
    QCOMPARE(list->keys(), (QStringList{"W02DW", "W01DW", "W04DW"}));
    QCOMPARE(list->selectedRow(), 1);
    QVERIFY(m_desk->document->plainText().contains(QStringLiteral("Kaucja zwracana jest")));
    // Nothing selected in the list: at its end; a double click does the same.
    list->selectRow(-1);
    const QRect row = m_window->LBZnalezione->visualItemRect(m_window->LBZnalezione->item(0));
    QTest::mouseDClick(m_window->LBZnalezione->viewport(), Qt::LeftButton, {}, row.center());
    QCOMPARE(list->keys(), (QStringList{"W02DW", "W01DW", "W04DW", "W01DW"}));
    QVERIFY(m_desk->dialogs.shown().isEmpty());
}

void TestContentSearchWindow::editsAreNotLostSilently()
{
    m_desk->composer->InsertSnippet({QStringLiteral("Czynsz"), "W02DW"});
    m_desk->document->setReadOnly(false);
    m_desk->document->moveCursor(QTextCursor::End);
    QTest::keyClicks(m_desk->document, QStringLiteral("Dopisek"));
    search(QStringLiteral("kaucja zwracana"));
    QCOMPARE(m_window->LBZnalezione->count(), 1);

    m_desk->dialogs.answerNo();
    QTest::keyClick(m_window->LBZnalezione, Qt::Key_Return);
    QCOMPARE(m_desk->dialogs.texts(), QStringList{QString::fromUtf8(SchemaComposer::RecomposeQuestion)});
    QCOMPARE(m_desk->composer->LBSchem->keys(), QStringList{"W02DW"});
    QVERIFY(m_desk->document->plainText().contains(QStringLiteral("Dopisek")));

    m_desk->dialogs.answerYes();
    QTest::keyClick(m_window->LBZnalezione, Qt::Key_Return);
    QCOMPARE(m_desk->composer->LBSchem->keys(), (QStringList{"W02DW", "W01DW"}));
    QVERIFY(!m_desk->document->plainText().contains(QStringLiteral("Dopisek")));
}

void TestContentSearchWindow::dragOntoTheSchemaList()
{
    SchemaListBox *list = m_desk->composer->LBSchem;
    m_desk->composer->InsertSnippet({QStringLiteral("Czynsz"), "W02DW"});
    search(QStringLiteral("wypowiedz*"));
    QCOMPARE(m_window->LBZnalezione->count(), 1);
    QVERIFY(list->acceptsDropFrom(m_window->LBZnalezione));
    list->LBSchemDragDrop(m_window->LBZnalezione, list->visualItemRect(list->item(0)).center());
    QCOMPARE(list->keys(), (QStringList{"W03DW", "W02DW"}));
    QCOMPARE(list->selectedRow(), 0);
    QVERIFY(m_desk->document->plainText().startsWith(QStringLiteral("Każda ze stron")));
}

void TestContentSearchWindow::showOnList_data()
{
    QTest::addColumn<BrowseMode>("mode");
    QTest::addColumn<QString>("query");
    QTest::addColumn<BrowseMode>("shownMode");
    QTest::addColumn<QString>("selectorKey");
    QTest::addColumn<QString>("snippetKey");
    QTest::newRow("under its schema") << BrowseMode::BySchema << "kaucja zwracana" << BrowseMode::BySchema
                                      << "S1DS" << "W01DW";
    QTest::newRow("group mode, in no group: its schema") << BrowseMode::ByGroup << "kaucja zwracana"
                                                         << BrowseMode::BySchema << "S1DS" << "W01DW";
    QTest::newRow("group mode: its group") << BrowseMode::ByGroup << "oświadcza" << BrowseMode::ByGroup << "G1"
                                           << "W08DW";
    QTest::newRow("schema mode, in a group: its schema") << BrowseMode::BySchema << "oświadcza"
                                                         << BrowseMode::BySchema << "S1DS" << "W08DW";
    QTest::newRow("made in group mode: its group") << BrowseMode::BySchema << "protokół" << BrowseMode::ByGroup
                                                   << "G1" << "W13DW";
    QTest::newRow("its schema is gone: alone") << BrowseMode::BySchema << "schematu" << BrowseMode::BySchema << ""
                                               << "W14DW";
}

void TestContentSearchWindow::showOnList()
{
    QFETCH(BrowseMode, mode);
    QFETCH(QString, query);
    QFETCH(BrowseMode, shownMode);
    QFETCH(QString, selectorKey);
    QFETCH(QString, snippetKey);
    SnippetLibrary *library = m_desk->library;
    if (mode == BrowseMode::ByGroup)
        library->Wybierajwggrup1Click();
    search(query);
    QCOMPARE(m_window->LBZnalezione->count(), 1);
    QVERIFY(RunCommand([&] { m_window->BPokazNaLiscieClick(); }));
    QCOMPARE(library->mode(), shownMode);
    QCOMPARE(library->CBWyc->SelectedKey(), selectorKey);
    QCOMPARE(library->LBWyc->selectedKey(), snippetKey);
    QVERIFY(!library->REWyc->plainText().isEmpty()); // shown in the preview too
    if (selectorKey.isEmpty())
        QCOMPARE(library->LBWyc->count(), 1);
    QVERIFY(m_desk->dialogs.shown().isEmpty());

    // Deleted meanwhile: said so, and the list stays as it is.
    DeleteSnippet(snippetKey);
    QVERIFY(!RunCommand([&] { m_window->BPokazNaLiscieClick(); }));
    QCOMPARE(m_desk->dialogs.texts(), QStringList{QStringLiteral("Wycinka nie ma już w bazie")});
}

QTEST_MAIN(TestContentSearchWindow)
#include "tst_contentsearchwindow.moc"

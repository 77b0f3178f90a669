// The window "Szukaj w treści wycinków" on the snippet desk: its controls,
// results that follow typing, the preview's highlights, inserting a result
// into the schema list as a drop does (question over edits included), a
// drag onto the list, and "Pokaż na liście". The window stays live while
// heavy questions are worked out, shows the newest question's answer only,
// and shows pictures past the bounds as frames; the status line says when a
// prefix was narrowed and when the index folder cannot be used.

#include "editor/rtf/RtfPicture.h"
#include "lang/PolishDictionary.h"
#include "search/SearchIndex.h"
#include "search/SearchWords.h"
#include "tests/editor/PictureFixtures.h"
#include "snippets/ContentSearchWindow.h"
#include "tests/search/LegalLibrary.h"
#include "tests/snippets/SnippetDesk.h"
#include "ui/CommandRunner.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTimer>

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
    void staysLiveOnHeavyQuestions();
    void newestQuestionWins();
    void picturesPastTheBoundsAreFrames();
    void refusedFolderIsSaid();

private:
    // Puts text in the search line, presses Enter and waits for the answer
    // (the query thread's) and the preview's hits.
    void search(const QString &text);
    bool answered();
    // Opens the window again, on the library as it stands now.
    void reopenWindow();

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

void TestContentSearchWindow::reopenWindow()
{
    delete m_window;
    SchemaComposer *composer = m_desk->composer;
    m_window = new ContentSearchWindow(
        m_desk->library, {[composer](const KeyedEntry &entry) { return composer->InsertSnippet(entry); }, {}},
        &m_desk->window);
    QVERIFY(RunCommand([&] { m_window->Szukajwtreci1Click(); }));
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QVERIFY(QTest::qWaitFor([&] { return !m_window->index().state().building; }, 300000));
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
    QVERIFY(answered());
}

bool TestContentSearchWindow::answered()
{
    return QTest::qWaitFor([&] { return !m_window->isBusy(); }, 60000);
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
    search(QStringLiteral("hipoteka"));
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

namespace {

// How late a 10 ms timer was at most while the window answered what ask()
// asked: the window's thread must never be held for long.
qint64 worstLateness(ContentSearchWindow *window, const std::function<void()> &ask)
{
    QElapsedTimer tick;
    qint64 worst = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] { worst = std::max(worst, tick.restart() - 10); });
    tick.start();
    probe.start(10);
    ask();
    if (!QTest::qWaitFor([&] { return !window->isBusy(); }, 300000))
        return -1;
    probe.stop();
    return worst;
}

// The rich text of a snippet of about megabytes of text: paragraphs of a
// few words, "zyrafa" in each; then twenty thousand words nobody types
// whole, each beginning with "a".
QByteArray largeSnippetRtf(int megabytes)
{
    const QByteArray paragraph = "Strona umowy zyrafa wplaci kaucje w terminie i na warunkach umowy najmu lokalu. "
                                 "Oplata za najem lokalu jest platna z gory za kazdy miesiac najmu. ";
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\pard ";
    rtf.reserve(megabytes * 1024 * 1024 + 400000);
    while (rtf.size() < megabytes * 1024 * 1024)
        rtf += paragraph + paragraph + "\\par\r\n";
    for (int n = 0; n < 20000; ++n)
        rtf += "aq" + QByteArray::number(n) + (n % 20 == 19 ? "\\par\r\n" : " ");
    return rtf + "}";
}

} // namespace

// A prefix over a large vocabulary and a word whose hit is a snippet of
// megabytes: the query, the excerpts, the preview's reading and its hits are
// worked out apart, so the window goes on answering. (bench_search --heavy
// measures the figures; here a generous bound only catches a freeze.)
void TestContentSearchWindow::staysLiveOnHeavyQuestions()
{
    LibraryRows::insertSnippet("BIGDW", QStringLiteral("Załącznik"), "S1DS", " ", largeSnippetRtf(8));
    reopenWindow();
    const qint64 prefix = worstLateness(m_window, [&] {
        m_window->EditSzukany->setText(QStringLiteral("a*"));
        QTest::keyClick(m_window->EditSzukany, Qt::Key_Return);
    });
    QVERIFY2(prefix >= 0 && prefix < 1000, qPrintable(QString::number(prefix)));
    QVERIFY2(m_window->LabelStan->text().contains(QStringLiteral("zawężono do")),
             qPrintable(m_window->LabelStan->text()));

    const qint64 large = worstLateness(m_window, [&] {
        m_window->EditSzukany->setText(QStringLiteral("żyrafa"));
        QTest::keyClick(m_window->EditSzukany, Qt::Key_Return);
    });
    QVERIFY2(large >= 0 && large < 1000, qPrintable(QString::number(large)));
    QCOMPARE(m_window->LBZnalezione->selectedKey(), QStringLiteral("BIGDW"));
    // The preview shows the snippet's start, its hits marked there.
    const QString shown = m_window->REPodglad->plainText();
    QVERIFY(shown.startsWith(QStringLiteral("Strona umowy zyrafa")));
    QVERIFY2(shown.size() < ContentSearchWindow::PreviewLength + 200, qPrintable(QString::number(shown.size())));
    QVERIFY(shown.trimmed().endsWith(QStringLiteral(" znaków.")));
    const QList<QTextEdit::ExtraSelection> marks = m_window->REPodglad->extraSelections();
    QVERIFY(marks.size() > 100);
    for (const QTextEdit::ExtraSelection &mark : marks) {
        QCOMPARE(mark.cursor.selectedText(), QStringLiteral("zyrafa"));
        QVERIFY(mark.cursor.selectionEnd() <= search::MaxHitTextLength);
    }
}

// Typing on before an answer comes: only the newest question's answer is
// ever shown.
void TestContentSearchWindow::newestQuestionWins()
{
    QStringList shown; // the rows each time an answer reached the window
    connect(&m_window->index(), &search::SearchIndex::answered, this,
            [&] { shown << SnippetDesk::titlesOf(m_window->LBZnalezione->entries()).join(u'|'); });
    m_window->EditSzukany->setText(QStringLiteral("umow*"));
    QTest::keyClick(m_window->EditSzukany, Qt::Key_Return);
    m_window->EditSzukany->setText(QStringLiteral("wypowiedz*"));
    QTest::keyClick(m_window->EditSzukany, Qt::Key_Return);
    QVERIFY(answered());
    QCOMPARE(SnippetDesk::titlesOf(m_window->LBZnalezione->entries()), QStringList{QStringLiteral("Wypowiedzenie")});
    QCOMPARE(m_window->LabelStan->text(), QStringLiteral("1 wycinek"));
    for (const QString &rows : shown)
        QVERIFY2(rows.isEmpty() || rows == QStringLiteral("Wypowiedzenie"), qPrintable(rows));
}

// A colleague's snippet of forty 5600×5600 pictures (125 MB each decoded):
// the index reads none of them, and the preview shows frames in their place.
void TestContentSearchWindow::picturesPastTheBoundsAreFrames()
{
    QList<QByteArray> pictures;
    for (int i = 0; i < 40; ++i)
        pictures << picturefixtures::PictGroup(picturefixtures::BlackPng(5600, 5600, i), 5600, 5600);
    LibraryRows::insertSnippet("PICDW", QStringLiteral("Zdjęcia"), "S1DS", " ",
                               picturefixtures::RtfWithPictures(pictures));
    reopenWindow();
    search(QStringLiteral("obrazami"));
    QCOMPARE(m_window->LBZnalezione->selectedKey(), QStringLiteral("PICDW"));
    const QTextDocument *preview = m_window->REPodglad->document();
    int frames = 0;
    for (QTextBlock block = preview->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (const QTextCharFormat format = it.fragment().charFormat(); format.isImageFormat()) {
                const auto original = rtf::originalPicture(format.toImageFormat());
                QVERIFY(original && original->size == QSize(5600, 5600));
                const QImage image = preview->resource(QTextDocument::ImageResource,
                                                       QUrl(format.toImageFormat().name())).value<QImage>();
                QVERIFY(image.width() < 1000 && image.height() < 200);
                frames += it.fragment().length();
            }
    QCOMPARE(frames, 40);
}

// A folder that is not the program's to write (here a link to the user's
// documents in the index folder's place) is said in the status line, and
// nothing is written there.
void TestContentSearchWindow::refusedFolderIsSaid()
{
    delete m_window;
    m_window = nullptr;
    const QString index = m_cache.filePath(QStringLiteral("Norvex/Folianto/index"));
    const QString documents = m_cache.filePath(QStringLiteral("Dokumenty"));
    QVERIFY(QDir(index).removeRecursively());
    QVERIFY(QDir().mkpath(documents));
    QVERIFY(QFile::link(documents, index));
    reopenWindow();
    QVERIFY2(m_window->LabelStan->text().startsWith(QStringLiteral("Nie można użyć folderu indeksu: ")),
             qPrintable(m_window->LabelStan->text()));
    QVERIFY(m_window->LabelStan->text().contains(QStringLiteral("to dowiązanie symboliczne")));
    QVERIFY(QDir(documents).isEmpty());
    search(QStringLiteral("kaucja"));
    QCOMPARE(m_window->LBZnalezione->count(), 0);
    QVERIFY(QFile::remove(index));
}

QTEST_MAIN(TestContentSearchWindow)
#include "tst_contentsearchwindow.moc"

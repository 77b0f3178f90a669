// Cutting the document into snippets at its "§" headings, finding snippets
// by a part of their title, and finding the snippet of a schema entry, on a
// real database with scripted dialogs.

#include "tests/snippets/SnippetDesk.h"

#include "store/FbSession.h"
#include "store/Tables.h"
#include "ui/DialogResponder.h"

namespace {

const QString cutQuestion = QStringLiteral("Utworzyć automatycznie wycinki na podstawie tekstu ?");
const QString schemaQuestion = QStringLiteral("Utworzyć również schemat dokumentu na podstawie tych wycinków ?");

// Headings on paragraphs 0, 5 and 9.
const QStringList lease{
    QStringLiteral("§ 1\tPrzedmiot umowy"), QStringLiteral("Wynajmujący oddaje"), QStringLiteral("lokal"),
    QString(), QStringLiteral("w najem."), QStringLiteral("§ 2 Czynsz"), QStringLiteral("Najemca płaci"),
    QStringLiteral("co miesiąc"), QStringLiteral("z góry."), QStringLiteral("§ 3"), QStringLiteral("Kaucja\twynosi"),
    QStringLiteral("1000 zł.")};

// The snippets another connection sees: what has been committed.
int committedSnippetCount()
{
    std::unique_ptr<fb::Session> other = fb::Session::privateCopy();
    int n = 0;
    {
        Query q(*other);
        q.setSql(QStringLiteral("select gid from KD_WYCINKI"));
        q.open();
        n = q.recordCount();
    }
    other->commit();
    return n;
}

} // namespace

class TestAutoSnippets : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cutAtHeadings_data();
    void cutAtHeadings();
    void cutAlsoToSchemaComposesNumbered();
    void failingPieceStoresNothing();
    void stoppedCutStoresNothing();
    void cutCountsItsPieces();
    void connectionLostMidwayStoresNothing();
    void pictureBeforeTheFirstHeadingIsNotLost();
    void findByTitle_data();
    void findByTitle();
    void foundSnippetCanBePreviewedAndDragged();
    void findFromSchema_data();
    void findFromSchema();

private:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<SnippetDesk> m_desk;
};

void TestAutoSnippets::initTestCase() { InstallDialogFailureReporter(); }

void TestAutoSnippets::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    SnippetDesk::fillLibrary();
    m_desk = std::make_unique<SnippetDesk>();
    m_desk->composer->setSnippetList(
        m_desk->library->LBWyc, [this] { return m_desk->library->selectedSnippetEntry(); },
        [this] { return m_desk->library->listedSnippetEntries(); });
}

void TestAutoSnippets::cleanup()
{
    m_desk.reset();
    m_db.reset();
}

void TestAutoSnippets::cutAtHeadings_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("titles"); // in document order
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("headings on paragraphs 0, 5 and 9")
        << lease
        << QStringList{"§ 1 Przedmiot umowy Wynajmujący oddaje", "§ 2 Czynsz Najemca płaci", "§ 3 Kaucja wynosi"}
        << QStringList{"§\nWynajmujący oddaje\nlokal\n\nw najem.", "§\nNajemca płaci\nco miesiąc\nz góry.",
                       "§\nKaucja\twynosi\n1000 zł."};
    QTest::newRow("text before the first heading")
        << QStringList{"Umowa najmu lokalu", "zawarta w Gdyni", "§ 1 Strony", "Jan i Anna"}
        << QStringList{"Umowa najmu lokalu", "§ 1 Strony Jan i Anna"}
        << QStringList{"Umowa najmu lokalu\nzawarta w Gdyni", "§\nJan i Anna"};
    QTest::newRow("no heading") << QStringList{"Aneks", "do umowy"} << QStringList{"Aneks"}
                                << QStringList{"Aneks\ndo umowy"};
    // Never a row without a title: the text before the first heading is
    // named after its first line with text, and blank lines alone make no
    // snippet.
    QTest::newRow("empty first line") << QStringList{"", "Aneks", "§ 1 Strony", "Jan i Anna"}
                                      << QStringList{"Aneks", "§ 1 Strony Jan i Anna"}
                                      << QStringList{"\nAneks", "§\nJan i Anna"};
    QTest::newRow("only an empty line before the first heading")
        << QStringList{"", "§ 1 Strony", "Jan i Anna"} << QStringList{"§ 1 Strony Jan i Anna"}
        << QStringList{"§\nJan i Anna"};
}

void TestAutoSnippets::cutAtHeadings()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, texts);
    SnippetDesk &d = *m_desk;
    d.chooseList(S2DS);
    d.writeDocument(lines);
    d.document->setReadOnly(true);
    d.document->setSelection(2, 3);
    d.dialogs.answerYes();
    d.dialogs.answerNo();

    d.commands->Utwrzautomatyczniezdokumentu1Click();

    QCOMPARE(d.dialogs.texts(), (QStringList{cutQuestion, schemaQuestion}));
    for (int i = 0; i < titles.size(); ++i) {
        const StoredSnippet row = StoredSnippet::byTitle(titles.at(i));
        QVERIFY2(row.found, qPrintable(titles.at(i)));
        QCOMPARE(row.gids, S2DS);
        QCOMPARE(row.gidg, ReadBackAs(" "));
        QCOMPARE(row.text, texts.at(i));
    }
    QCOMPARE(snippetCount(), 3 + titles.size());
    QStringList listed = titles;
    std::sort(listed.begin(), listed.end(), [](const QString &a, const QString &b) {
        return KeyedEntryLess({a, {}}, {b, {}});
    });
    QCOMPARE(d.listed(), listed);
    // Without a schema the document, its state and the selection stay.
    QCOMPARE(d.composer->LBSchem->count(), 0);
    QCOMPARE(d.document->plainText(), lines.join(QLatin1Char('\n')));
    QVERIFY(d.document->isReadOnly());
    QCOMPARE(d.document->selStart(), 2);
    QCOMPARE(d.document->selLength(), 3);
}

// The schema list holds the new snippets in document order and the document
// is rebuilt from them, numbered; the user's edits are in the new snippets,
// so nothing is asked.
void TestAutoSnippets::cutAlsoToSchemaComposesNumbered()
{
    SnippetDesk &d = *m_desk;
    d.chooseSchema(S1DS);
    d.document->setReadOnly(false);
    d.document->selectAll();
    d.document->insertPlainText(lease.join(QLatin1Char('\n')));
    QVERIFY(d.composer->documentChanged());
    d.chooseList(S1DS);
    d.dialogs.answerYes();
    d.dialogs.answerYes();

    d.commands->Utwrzautomatyczniezdokumentu1Click();

    QCOMPARE(d.dialogs.texts(), (QStringList{cutQuestion, schemaQuestion}));
    QCOMPARE(SnippetDesk::titlesOf(d.composer->LBSchem->entries()),
             (QStringList{"§ 1 Przedmiot umowy Wynajmujący oddaje", "§ 2 Czynsz Najemca płaci", "§ 3 Kaucja wynosi"}));
    QCOMPARE(d.document->plainText(), QStringLiteral("§1\nWynajmujący oddaje\nlokal\n\nw najem.\n"
                                                     "§2\nNajemca płaci\nco miesiąc\nz góry.\n"
                                                     "§3\nKaucja\twynosi\n1000 zł.\n"));
    QVERIFY(d.document->isReadOnly());
    QCOMPARE(d.listed().size(), 5);
}

// A contract of n sections, "§ k" each with a line below; the section named
// in bad gets a heading the code page cannot hold.
static QString contractOf(int n, int bad = 0)
{
    QStringList lines;
    for (int k = 1; k <= n; ++k)
        lines << (k == bad ? QStringLiteral("§ %1 Cena ☃").arg(k) : QStringLiteral("§ %1 Postanowienie").arg(k))
              << QStringLiteral("Treść %1.").arg(k);
    return lines.join(QLatin1Char('\n'));
}

// A piece that cannot be stored fails the whole cut: the failure is shown,
// no snippet of it is left in the library, and the lists and the document
// stay as they were (nothing is asked about rebuilding it).
void TestAutoSnippets::failingPieceStoresNothing()
{
    SnippetDesk &d = *m_desk;
    d.chooseSchema(S1DS);
    const KeyedEntries schemaList = d.composer->LBSchem->entries();
    d.document->setReadOnly(false);
    d.document->selectAll();
    const QString text = contractOf(150, 100);
    d.document->insertPlainText(text);
    d.chooseList(S1DS);
    const QStringList listed = d.listed();
    d.dialogs.answerYes();
    d.dialogs.answerYes();

    d.commands->Utwrzautomatyczniezdokumentu1Click();

    const QStringList said = d.dialogs.texts();
    QCOMPARE(said.size(), 3);
    QVERIFY2(said.at(2).startsWith(QStringLiteral("Błąd: \rZnaku „☃”")), qPrintable(said.at(2)));
    QCOMPARE(d.dialogs.progressTexts().size(), 100); // it failed at its hundredth piece
    QCOMPARE(snippetCount(), 3);
    QCOMPARE(d.listed(), listed);
    QCOMPARE(d.composer->LBSchem->entries(), schemaList);
    QCOMPARE(d.document->plainText(), text);
    QVERIFY(!IsTransactionActive());
}

// "Przerwij" in the progress box stores nothing and says nothing more.
void TestAutoSnippets::stoppedCutStoresNothing()
{
    SnippetDesk &d = *m_desk;
    d.chooseList(S2DS);
    d.writeDocument(contractOf(150).split(QLatin1Char('\n')));
    d.dialogs.answerYes();
    d.dialogs.answerNo();
    d.dialogs.stopProgressAt(60);

    d.commands->Utwrzautomatyczniezdokumentu1Click();

    QCOMPARE(d.dialogs.texts(), (QStringList{cutQuestion, schemaQuestion}));
    QCOMPARE(d.dialogs.progressTexts().first(), QStringLiteral("Tworzenie wycinków: 0 z 150"));
    QCOMPARE(d.dialogs.progressTexts().last(), QStringLiteral("Tworzenie wycinków: 60 z 150"));
    QCOMPARE(snippetCount(), 3);
    QVERIFY(d.listed().isEmpty());
    QVERIFY(!IsTransactionActive());
}

// The progress box counts the pieces stored, and the cut commits once: all
// of them are there together.
void TestAutoSnippets::cutCountsItsPieces()
{
    SnippetDesk &d = *m_desk;
    d.chooseList(S2DS);
    d.writeDocument(contractOf(12).split(QLatin1Char('\n')));
    d.dialogs.answerYes();
    d.dialogs.answerNo();
    int committedBeforeTheEnd = -1;
    d.dialogs.onProgress = [&](int done) {
        if (done == 11)
            committedBeforeTheEnd = committedSnippetCount();
    };

    d.commands->Utwrzautomatyczniezdokumentu1Click();

    QStringList counted;
    for (int k = 0; k <= 12; ++k)
        counted << QStringLiteral("Tworzenie wycinków: %1 z 12").arg(k);
    QCOMPARE(d.dialogs.progressTexts(), counted);
    QCOMPARE(committedBeforeTheEnd, 3); // nothing of the cut was committed before its end
    QCOMPARE(snippetCount(), 15);
    QCOMPARE(d.listed().size(), 12);
}

// The server goes away at the hundredth piece, as when the program is killed
// or the network fails there: the server keeps nothing of the cut.
void TestAutoSnippets::connectionLostMidwayStoresNothing()
{
    if (!QFile::exists("/usr/sbin/firebird"))
        QSKIP("the Firebird server is not installed");
    m_desk.reset();
    m_db.reset();
    PrivateServer server;
    QVERIFY2(server.start(), qPrintable(server.error()));
    QTemporaryDir dir;
    const QString connection = server.connectionString(dir.filePath("remote.fdb"));
    CreateTestDatabase(connection);
    QVERIFY(ConnectDatabase(connection, TestParameterText()));
    SnippetDesk::fillLibrary();
    {
        SnippetDesk d;
        d.chooseList(S2DS);
        d.writeDocument(contractOf(150).split(QLatin1Char('\n')));
        d.dialogs.answerYes();
        d.dialogs.answerNo();
        d.dialogs.onProgress = [&server](int done) {
            if (done == 99)
                server.stop();
        };
        d.commands->Utwrzautomatyczniezdokumentu1Click();
        QCOMPARE(d.dialogs.shown().last().what, ScriptedResponder::What::Plain);
        QVERIFY2(d.dialogs.shown().last().text.startsWith(QStringLiteral("Błąd: \r")),
                 qPrintable(d.dialogs.shown().last().text));
        QVERIFY(d.listed().isEmpty());
    }
    QVERIFY2(server.start(), qPrintable(server.error()));
    QVERIFY(ConnectDatabase(connection, TestParameterText()));
    QCOMPARE(snippetCount(), 3);
    CloseDatabase();
}

// A picture alone before the first heading gives no name: it is not stored,
// and since rebuilding the document from the new snippets would lose it,
// the user is asked first.
void TestAutoSnippets::pictureBeforeTheFirstHeadingIsNotLost()
{
    SnippetDesk &d = *m_desk;
    d.chooseSchema(S1DS);
    const KeyedEntries schemaList = d.composer->LBSchem->entries();
    d.document->setReadOnly(false);
    QTextDocument *doc = d.document->document();
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    doc->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("obraz")), picture);
    QTextCursor cursor(doc);
    cursor.select(QTextCursor::Document);
    cursor.insertImage(QStringLiteral("obraz"));
    cursor.insertText(QStringLiteral("\n§ 1 Strony\nJan i Anna"));
    const QString text = d.document->plainText();
    d.chooseList(S1DS);
    d.dialogs.answerYes();
    d.dialogs.answerYes();
    d.dialogs.answerNo();

    d.commands->Utwrzautomatyczniezdokumentu1Click();

    QCOMPARE(d.dialogs.texts(),
             (QStringList{cutQuestion, schemaQuestion, QString::fromUtf8(SchemaComposer::RecomposeQuestion)}));
    QCOMPARE(snippetCount(), 4);
    QVERIFY(StoredSnippet::byTitle(QStringLiteral("§ 1 Strony Jan i Anna")).found);
    QCOMPARE(d.composer->LBSchem->entries(), schemaList);
    QCOMPARE(d.document->plainText(), text);
}

void TestAutoSnippets::findByTitle_data()
{
    QTest::addColumn<QString>("fragment");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("quote") << "it's" << QStringList{"it's"};
    QTest::newRow("percent") << "100%" << QStringList{"100% zwrotu"};
    QTest::newRow("underscore") << "a_b" << QStringList{"a_b"};
    QTest::newRow("ASCII letters in any case") << "umOWA" << QStringList{"UMOWA najmu", "umowa zlecenia"};
    QTest::newRow("Polish letters in any case") << "łącz" << QStringList{"Łączność", "ŁĄCZNOŚĆ"};
}

void TestAutoSnippets::findByTitle()
{
    QFETCH(QString, fragment);
    QFETCH(QStringList, found);
    int n = 0;
    for (const char *title : {"it's", "100% zwrotu", "100 zł", "a_b", "axb", "UMOWA najmu", "umowa zlecenia",
                              "Łączność", "ŁĄCZNOŚĆ"})
        LibraryRows::insertSnippet(QStringLiteral("F%1DW").arg(++n), QString::fromUtf8(title), S2DS, " ",
                                   LibraryRows::rtfOf({"x"}));
    SnippetDesk &d = *m_desk;
    d.chooseList(S1DS);
    d.dialogs.answerText(fragment);

    d.commands->Znajdwycinek1Click();

    QCOMPARE(d.dialogs.texts(), QStringList{QStringLiteral("Fragment nazwy wycinka:")});
    QCOMPARE(d.listed(), found);
    QCOMPARE(d.library->CBWyc->currentIndex(), -1);
    QVERIFY(d.library->CBWyc->SelectedKey().isEmpty());
    QVERIFY(!IsTransactionActive());
}

void TestAutoSnippets::foundSnippetCanBePreviewedAndDragged()
{
    SnippetDesk &d = *m_desk;
    d.dialogs.answerText(QStringLiteral("KAUC"));
    d.commands->Znajdwycinek1Click();
    QCOMPARE(d.library->LBWyc->entries(), (KeyedEntries{{QStringLiteral("Kaucja"), W3DW}}));

    d.library->LBWyc->setCurrentRow(0);
    QCOMPARE(d.library->REWyc->plainText(), QStringLiteral("Kaucja zwrotna"));
    d.composer->LBSchem->LBSchemDragDrop(d.library->LBWyc, QPoint(5, 5));
    QCOMPARE(d.composer->LBSchem->entries(), (KeyedEntries{{QStringLiteral("Kaucja"), W3DW}}));
    QCOMPARE(d.document->plainText(), QStringLiteral("Kaucja zwrotna\n"));
}

void TestAutoSnippets::findFromSchema_data()
{
    QTest::addColumn<QString>("snippet");
    QTest::addColumn<QString>("schema");     // chosen in the selector afterwards
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("preview");
    QTest::newRow("made under a schema") << W2DW << S1DS << QStringList{"Czynsz", "Strony"}
                                         << "§ Czynsz\nPłatny z góry";
    QTest::newRow("made in group mode: no schema") << W3DW << "" << QStringList() << "";
}

// Also from group mode: the library switches to schema mode first.
void TestAutoSnippets::findFromSchema()
{
    QFETCH(QString, snippet);
    QFETCH(QString, schema);
    QFETCH(QStringList, listed);
    QFETCH(QString, preview);
    SnippetDesk &d = *m_desk;
    d.chooseSchema(S1DS);
    d.composer->LBSchem->appendEntry({QStringLiteral("Kaucja"), W3DW});
    d.composer->LBSchem->selectKey(snippet);
    d.library->Wybierajwggrup1Click();
    d.chooseList(G1);

    d.commands->Znajdwycinekzeschematu1Click();

    QVERIFY(d.dialogs.shown().isEmpty());
    QCOMPARE(d.library->mode(), BrowseMode::BySchema);
    QCOMPARE(d.library->LabelWyc->text(), QStringLiteral("Wycinki wg schematów"));
    QCOMPARE(d.library->CBWyc->SelectedKey(), schema);
    QCOMPARE(d.listed(), listed);
    QCOMPARE(d.library->LBWyc->selectedKey(), schema.isEmpty() ? QString() : snippet);
    QCOMPARE(d.library->REWyc->plainText(), preview);
    QVERIFY(!IsTransactionActive());
}

QTEST_MAIN(TestAutoSnippets)
#include "tst_autosnippets.moc"

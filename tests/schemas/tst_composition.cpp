// Composing the document from stored snippets, on a real database.

#include "editor/PageLayout.h"
#include "editor/RichEdit.h"
#include "schemas/Composition.h"
#include "schemas/SchemaQueries.h"
#include "store/TextUtils.h"
#include "tests/common/KeyedEntryText.h"
#include "tests/common/TestDatabase.h"
#include "tests/schemas/LibraryRows.h"

#include <QApplication>
#include <QClipboard>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

namespace {

// Keys are K, three zero-padded digits and DW, e.g. key(7) is "K007DW"; entryOf pairs each key
// with the title init stores, so built entries compare equal to entries read back.
QString key(int n) { return QStringLiteral("K%1DW").arg(n, 3, 10, QLatin1Char('0')); }
KeyedEntry entryOf(int n) { return {QStringLiteral("Tytuł %1").arg(n), key(n)}; }

// What a rich-edit control shows for the text: the snippet as stored.
QString shownText(const QByteArray &rtf)
{
    // A throwaway control gives the expected text the same RTF reading as the composed document,
    // without touching the document under test.
    RichEdit scratch;
    scratch.loadRtf(rtf);
    return scratch.plainText();
}

QString rangeText(const RichEdit &doc, const SnippetRange &range)
{
    // Ranges are offsets into the composed document's plain text; mid clamps a range that runs
    // past the end instead of failing.
    return doc.plainText().mid(range.start, range.length);
}

} // namespace

// Each test runs on a fresh database built in init with the twelve snippets and dropped in
// cleanup.
class TestComposition : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void numbersSectionsInListOrder();
    void missingSnippetsAreDropped();
    void sameSnippetTwiceGetsTwoNumbers();
    void headingsKeepWithTheirText();
    void damagedSnippetKeepsItsEntry();
    void leavesClipboardAndUndoAlone();
    void splitSchemaContent_data();
    void splitSchemaContent();
    void storedSchemaSkipsDeletedSnippets();
    void schemaEntriesForSelectors();

private:
    std::unique_ptr<RecordingReporter> m_reporter;
    std::unique_ptr<TestDatabase> m_db;
    // The RTF each snippet was stored with, by number, so tests can work out what it should show.
    QMap<int, QByteArray> m_rtf;
};

void TestComposition::init()
{
    m_reporter = std::make_unique<RecordingReporter>();
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    // Twelve snippets; every one but 3 and 7 opens with a section sign, and
    // 5 is only the sign. \'a7 is the sign in CP1250.
    m_rtf.clear();
    for (int n = 1; n <= 12; ++n) {
        QStringList lines;
        if (n == 3 || n == 7)
            lines << QStringLiteral("Nag\\'b3\\'f3wek %1").arg(n);
        else if (n == 5)
            lines << QStringLiteral("\\'a7");
        else
            lines << QStringLiteral("\\'a7 Postanowienie %1").arg(n);
        lines << QStringLiteral("Tre\\'9c\\'e6 ust\\'eapu %1.").arg(n);
        // Keeping the exact bytes that were inserted lets shownText reproduce the expected text.
        m_rtf[n] = LibraryRows::rtfOf(lines);
        LibraryRows::insertSnippet(key(n), QStringLiteral("Tytuł %1").arg(n), QStringLiteral("S1DS"), QStringLiteral(" "),
                                   m_rtf[n]);
    }
}

void TestComposition::cleanup()
{
    // The database is released before the reporter, the reverse of creation.
    m_db.reset();
    m_reporter.reset();
}

void TestComposition::numbersSectionsInListOrder()
{
    QStringList keys;
    for (int n = 1; n <= 12; ++n)
        keys << key(n);
    RichEdit doc;
    DatabaseSnippetSource source;
    const CompositionResult result = ComposeSnippets(doc, keys, source);
    QVERIFY(result.complete);
    QVERIFY(result.removedRows.isEmpty());
    QCOMPARE(result.ranges.size(), 12);
    // Twelve ranges but only ten numbers: snippets 3 and 7 have no section sign and stay
    // unnumbered.
    QCOMPARE(result.numbered, 10);

    int number = 0;
    int previousEnd = 0;
    for (int n = 1; n <= 12; ++n) {
        const SnippetRange range = result.ranges.at(n - 1);
        QString expected = shownText(m_rtf[n]);
        // The number goes right after the sign at position 0; the counter skips 3 and 7, so
        // snippet 4 gets 3 and snippet 12 gets 10.
        if (n != 3 && n != 7)
            expected.insert(1, QString::number(++number));
        QCOMPARE(rangeText(doc, range), expected);
        // Each range starts at or after the previous one's end, so ranges follow the key list and
        // never overlap.
        QVERIFY(range.start >= previousEnd); // in list order, no overlap
        previousEnd = range.start + range.length;
    }
    // The tenth numbered snippet (12) is two characters longer than its text.
    QCOMPARE(result.ranges.at(11).length, shownText(m_rtf[12]).size() + 2);
    QVERIFY(rangeText(doc, result.ranges.at(11)).startsWith(QStringLiteral("§10 Postanowienie 12")));
    // Snippet 5 is only the sign and is the fourth numbered one (1, 2, 4, 5), so its line becomes
    // "§4".
    QCOMPARE(rangeText(doc, result.ranges.at(4)), shownText(m_rtf[5]).insert(1, QStringLiteral("4")));
    QVERIFY(m_reporter->texts.isEmpty());
}

void TestComposition::missingSnippetsAreDropped()
{
    QVERIFY(ExecStatement(QString::fromLatin1(Sql::DeleteSnippet), {key(2)}));
    const QStringList keys{key(1), key(2), key(2), key(3), key(99)};
    RichEdit doc;
    DatabaseSnippetSource source;
    const CompositionResult result = ComposeSnippets(doc, keys, source);
    // Indices refer to the list as it shrinks: the first K002 at 1, then the second K002, now also
    // at 1, then K099, at 4 originally and at 2 after the two removals.
    QCOMPARE(result.removedRows, (QList<int>{1, 1, 2}));
    QCOMPARE(KeysAfter(keys, result.removedRows), (QStringList{key(1), key(3)}));
    QCOMPARE(result.ranges.size(), 2);
    // K003 now sits at index 1, and with no section sign its text is unchanged.
    QCOMPARE(rangeText(doc, result.ranges.at(1)), shownText(m_rtf[3]));
    QVERIFY(m_reporter->texts.isEmpty()); // dropped without a message
}

void TestComposition::sameSnippetTwiceGetsTwoNumbers()
{
    RichEdit doc;
    DatabaseSnippetSource source;
    const CompositionResult result = ComposeSnippets(doc, {key(4), key(3), key(4)}, source);
    // A repeated key is composed twice and each copy is counted; snippet 3 between them is
    // unnumbered.
    QCOMPARE(result.numbered, 2);
    QVERIFY(rangeText(doc, result.ranges.at(0)).startsWith(QStringLiteral("§1 Postanowienie 4")));
    QVERIFY(rangeText(doc, result.ranges.at(2)).startsWith(QStringLiteral("§2 Postanowienie 4")));
}

// A numbered snippet's "§" line keeps with the next paragraph on a printed
// page; when the line is the bare sign and number, the title line under it
// keeps with the text too. Unnumbered snippets keep nothing.
void TestComposition::headingsKeepWithTheirText()
{
    RichEdit doc;
    DatabaseSnippetSource source;
    QVERIFY(ComposeSnippets(doc, {key(1), key(3), key(5)}, source).complete);
    const QList<QPair<QString, bool>> expected{
        {QStringLiteral("§1 Postanowienie 1"), true}, {QStringLiteral("Treść ustępu 1."), false},
        {QStringLiteral("Nagłówek 3"), false},        {QStringLiteral("Treść ustępu 3."), false},
        {QStringLiteral("§2"), true},                 {QStringLiteral("Treść ustępu 5."), true},
    };
    // Walks the blocks in document order against the six expected lines, two per snippet.
    QTextBlock block = doc.document()->begin();
    for (const auto &line : expected) {
        QCOMPARE(block.text(), line.first);
        QVERIFY2(pagelayout::KeepsWithNext(block) == line.second, qPrintable(line.first));
        block = block.next();
    }
    // Composition leaves the document unmodified.
    QVERIFY(!doc.document()->isModified());
}

void TestComposition::damagedSnippetKeepsItsEntry()
{
    // A row whose blob is not a zlib stream: shown as a failure, composed as
    // empty, and kept in the list so a later save does not lose it.
    QVERIFY(ExecStatement(QString::fromLatin1(Sql::UpdateSnippetContent), {QByteArray("not zlib"), key(2)},
                          QStringLiteral("BS")));
    RichEdit doc;
    DatabaseSnippetSource source;
    const CompositionResult result = ComposeSnippets(doc, {key(1), key(2), key(4)}, source);
    QVERIFY(result.removedRows.isEmpty());
    QCOMPARE(result.ranges.size(), 3);
    // The damaged snippet still has a zero-length range, so later range indices stay aligned with
    // the key list.
    QCOMPARE(result.ranges.at(1).length, 0);
    QCOMPARE(m_reporter->texts.size(), 1);
    // Snippet 4 becomes the second numbered one because the empty snippet 2 has no sign to number.
    QVERIFY(rangeText(doc, result.ranges.at(2)).startsWith(QStringLiteral("§2 ")));
}

void TestComposition::leavesClipboardAndUndoAlone()
{
    // A text placed on the clipboard beforehand must survive, so composition cannot pass snippets
    // through it.
    QApplication::clipboard()->setText(QStringLiteral("the user's own text"));
    RichEdit doc;
    DatabaseSnippetSource source;
    ComposeSnippets(doc, {key(1), key(2)}, source);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("the user's own text"));
    QVERIFY(!doc.isModified());
    // No undo step is left, so the user cannot undo the composition away.
    QVERIFY(!doc.document()->isUndoAvailable());
}

void TestComposition::splitSchemaContent_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("keys");
    // CR LF, a lone LF and a lone CR each end a line; a final terminator adds no empty key.
    QTest::newRow("CR LF") << QByteArray("ADW\r\nBDW\r\n") << QStringList{"ADW", "BDW"};
    QTest::newRow("LF and CR") << QByteArray("ADW\nBDW\rCDW") << QStringList{"ADW", "BDW", "CDW"};
    QTest::newRow("no final end") << QByteArray("ADW\r\nBDW") << QStringList{"ADW", "BDW"};
    // An empty line between terminators stays as an empty key, so later positions are kept.
    QTest::newRow("empty line kept") << QByteArray("ADW\r\n\r\nBDW\r\n") << QStringList{"ADW", "", "BDW"};
    QTest::newRow("empty") << QByteArray() << QStringList{};
}

void TestComposition::splitSchemaContent()
{
    QFETCH(QByteArray, content);
    QTEST(SplitSchemaContent(content), "keys");
}

void TestComposition::storedSchemaSkipsDeletedSnippets()
{
    // S1 lists 3, 2, 98 and 3 again: 98 was never stored and 2 is deleted below, which leaves two
    // skipped lines and snippet 3 twice.
    LibraryRows::insertSchema(QStringLiteral("S1DS"), QStringLiteral("Umowa"),
                              LibraryRows::schemaContent({key(3), key(2), key(98), key(3)}));
    LibraryRows::insertSchema(QStringLiteral("S2DS"), QStringLiteral("Pusta"), QByteArray());
    QVERIFY(ExecStatement(QString::fromLatin1(Sql::DeleteSnippet), {key(2)}));

    const StoredSchema schema = ReadStoredSchema(QStringLiteral("S1DS"));
    QVERIFY(schema.found);
    QCOMPARE(schema.entries, (KeyedEntries{entryOf(3), entryOf(3)}));
    QCOMPARE(schema.skipped, 2);
    // Reading the schema must not leave a transaction open.
    QVERIFY(!IsTransactionActive());

    const StoredSchema empty = ReadStoredSchema(QStringLiteral("S2DS"));
    QVERIFY(empty.found);
    QVERIFY(empty.entries.isEmpty());
    // A schema with empty content is found with no entries; an unknown key is not found at all.
    QVERIFY(!ReadStoredSchema(QStringLiteral("NONEDS")).found);
}

void TestComposition::schemaEntriesForSelectors()
{
    // init stores snippets only, so no schema exists yet.
    QVERIFY(AllSchemaEntries().isEmpty());
    LibraryRows::insertSchema(QStringLiteral("S1DS"), QStringLiteral("Umowa sprzedaży"), QByteArray());
    QCOMPARE(AllSchemaEntries(), (KeyedEntries{KeyedEntry{QStringLiteral("Umowa sprzedaży"), "S1DS"}}));
}

QTEST_MAIN(TestComposition)
#include "tst_composition.moc"

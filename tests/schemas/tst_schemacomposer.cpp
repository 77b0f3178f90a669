// The schema composer's commands on a real database: loading the selectors,
// choosing a schema, composing, ranges, and the list commands.

#include "editor/FormatToolBar.h"
#include "editor/RichEdit.h"
#include "schemas/SchemaComposer.h"
#include "schemas/SchemaListBox.h"
#include "tests/common/KeyedEntryText.h"
#include "tests/common/TestDatabase.h"
#include "tests/schemas/LibraryRows.h"
#include "ui/ScriptedResponder.h"
#include "ui/TNVXComboBox.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
QString key(int n) { return QStringLiteral("K%1DW").arg(n); }
KeyedEntry entryOf(int n) { return {QStringLiteral("Wycinek %1").arg(n), key(n)}; }
const QString question = QStringLiteral("Zamienić treść dokumentu wg wybranego schematu?");
} // namespace

class TestSchemaComposer : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void loadFillsSelectors();
    void loadWithoutSchemasLeavesThemDisabled();
    void choosingComposesReadOnly();
    void noKeepsListAndDocument();
    void yesReplacesTheDocument();
    void deletedSnippetDropsOutAtNextComposition();
    void rangeFollowsTheSelection();
    void insertAllAndClear();

private:
    void choose(const QString &schemaKey);

    std::unique_ptr<RecordingReporter> m_reporter;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<QWidget> m_window;
    SchemaComposer *m_composer = nullptr;
    RichEdit *m_doc = nullptr;
    FormatToolBar *m_bar = nullptr;
    KeyedEntries m_snippetList;
    KeyedEntry m_snippetSelected;
    ScriptedResponder m_dialogs;
    std::unique_ptr<ScopedDialogResponder> m_useDialogs;
};

void TestSchemaComposer::init()
{
    m_reporter = std::make_unique<RecordingReporter>();
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    for (int n = 1; n <= 5; ++n)
        LibraryRows::insertSnippet(key(n), QStringLiteral("Wycinek %1").arg(n), "S1DS", " ",
                                   LibraryRows::rtfOf({n % 2 ? QStringLiteral("\\'a7 Punkt %1").arg(n)
                                                             : QStringLiteral("Tekst %1").arg(n)}));
    LibraryRows::insertSchema("S1DS", QStringLiteral("Umowa najmu"), LibraryRows::schemaContent({key(1), key(2), key(3)}));
    LibraryRows::insertSchema("S2DS", QStringLiteral("Umowa sprzedaży"),
                              LibraryRows::schemaContent({key(5), "GONEDW", key(4)}));

    m_window = std::make_unique<QWidget>();
    m_composer = new SchemaComposer(m_window.get());
    m_doc = new RichEdit(m_window.get());
    m_doc->setReadOnly(true);
    m_bar = new FormatToolBar(m_window.get());
    m_composer->setDocument(m_doc, m_bar);
    m_snippetList.clear();
    m_snippetSelected = entryOf(5);
    m_composer->setSnippetList(m_bar, [this] { return m_snippetSelected; }, [this] { return m_snippetList; });
    m_dialogs.clear();
    m_useDialogs = std::make_unique<ScopedDialogResponder>(&m_dialogs);
    m_composer->LoadSchemaList();
}

void TestSchemaComposer::cleanup()
{
    m_useDialogs.reset();
    m_window.reset();
    m_db.reset();
    m_reporter.reset();
}

void TestSchemaComposer::choose(const QString &schemaKey)
{
    QVERIFY(m_composer->CBSchem->SelectKey(schemaKey) >= 0);
    m_composer->CBSchemSelect();
}

void TestSchemaComposer::loadFillsSelectors()
{
    QSignalSpy loaded(m_composer, &SchemaComposer::schemasLoaded);
    m_composer->LoadSchemaList();
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(qvariant_cast<KeyedEntries>(loaded.first().first()).size(), 2);
    QVERIFY(m_composer->CBSchem->isEnabled());
    QCOMPARE(m_composer->CBSchem->count(), 2);
    QCOMPARE(m_composer->CBSchem->currentIndex(), -1);
}

void TestSchemaComposer::loadWithoutSchemasLeavesThemDisabled()
{
    QVERIFY(ExecStatement(QString::fromLatin1(Sql::DeleteSchema), {"S1DS"}));
    QVERIFY(ExecStatement(QString::fromLatin1(Sql::DeleteSchema), {"S2DS"}));
    m_composer->LoadSchemaList();
    QVERIFY(!m_composer->CBSchem->isEnabled());
    QCOMPARE(m_composer->CBSchem->count(), 0);
}

void TestSchemaComposer::choosingComposesReadOnly()
{
    m_doc->setReadOnly(false);
    m_bar->setEditingEnabled(true);
    choose("S2DS");
    QVERIFY(m_dialogs.shown().isEmpty()); // an empty document asks nothing
    // The missing snippet is skipped; the others are listed in stored order.
    QCOMPARE(m_composer->LBSchem->entries(), (KeyedEntries{entryOf(5), entryOf(4)}));
    QVERIFY(m_doc->plainText().startsWith(QStringLiteral("§1 Punkt 5\nTekst 4")));
    QCOMPARE(m_composer->snippetRanges().size(), 2);
    QVERIFY(m_doc->isReadOnly());
    QVERIFY(!m_bar->isEnabled());
}

void TestSchemaComposer::noKeepsListAndDocument()
{
    choose("S1DS");
    const QString before = m_doc->plainText();
    m_dialogs.answerNo();
    choose("S2DS");
    QCOMPARE(m_dialogs.texts(), QStringList{question});
    QCOMPARE(m_composer->LBSchem->count(), 3);
    QCOMPARE(m_doc->plainText(), before);
}

void TestSchemaComposer::yesReplacesTheDocument()
{
    choose("S1DS");
    m_dialogs.answerYes();
    choose("S2DS");
    QCOMPARE(m_composer->LBSchem->count(), 2);
    QVERIFY(m_doc->plainText().startsWith(QStringLiteral("§1 Punkt 5")));
}

void TestSchemaComposer::deletedSnippetDropsOutAtNextComposition()
{
    choose("S1DS");
    QVERIFY(ExecStatement(QString::fromLatin1(Sql::DeleteSnippet), {key(2)}));
    m_composer->ComposeDocument();
    QCOMPARE(m_composer->LBSchem->entries(), (KeyedEntries{entryOf(1), entryOf(3)}));
    QCOMPARE(m_composer->snippetRanges().size(), 2);
    QVERIFY(m_reporter->texts.isEmpty());
}

void TestSchemaComposer::rangeFollowsTheSelection()
{
    choose("S1DS");
    m_composer->LBSchem->setCurrentRow(2); // selection change: LBSchemClick
    QCOMPARE(m_doc->selectedText(), QStringLiteral("§2 Punkt 3"));
    m_composer->LBSchem->setCurrentRow(1);
    QCOMPARE(m_doc->selectedText(), QStringLiteral("Tekst 2"));
    // Ctrl+Down moves the entry and recomposes; the moved entry stays shown.
    QTest::keyClick(m_composer->LBSchem, Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(m_composer->LBSchem->entries(), (KeyedEntries{entryOf(1), entryOf(3), entryOf(2)}));
    QCOMPARE(m_doc->selectedText(), QStringLiteral("Tekst 2"));
    QVERIFY(m_doc->plainText().startsWith(QStringLiteral("§1 Punkt 1\n§2 Punkt 3\nTekst 2")));
}

void TestSchemaComposer::insertAllAndClear()
{
    choose("S1DS");
    m_snippetList = {entryOf(2), entryOf(4), entryOf(5)};
    m_composer->Wstawwszystkiedoschematu1Click();
    QCOMPARE(m_composer->LBSchem->entries(),
             (KeyedEntries{entryOf(1), entryOf(2), entryOf(3), entryOf(4), entryOf(5)}));
    QCOMPARE(m_composer->snippetRanges().size(), 5);
    QVERIFY(m_doc->plainText().contains(QStringLiteral("§3 Punkt 5")));

    m_composer->Wyczy1Click();
    QCOMPARE(m_composer->LBSchem->count(), 0);
    QCOMPARE(m_doc->textLength(), 0);
    QVERIFY(m_composer->snippetRanges().isEmpty());
    QVERIFY(m_dialogs.shown().isEmpty());
}

QTEST_MAIN(TestSchemaComposer)
#include "tst_schemacomposer.moc"

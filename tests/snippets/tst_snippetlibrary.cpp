// Browsing the snippet library on a real database: the two modes, reloads,
// the preview and the rename hooks.

#include "editor/RichEdit.h"
#include "snippets/SnippetLibrary.h"
#include "snippets/SnippetListBox.h"
#include "tests/common/KeyedEntryText.h"
#include "tests/common/TestDatabase.h"
#include "tests/schemas/LibraryRows.h"
#include "ui/TNVXComboBox.h"

#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

// Each test gets a fresh database and a fresh library widget from init, so rows deleted or changed
// in one test never reach the next.
class TestSnippetLibrary : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void choosingListsSnippetsSorted();
    void modeSwitchKeepsListAndPreview();
    void groupModeListsAttachedSnippets();
    void reloadKeepsSelectionWhenStillListed();
    void previewShowsPressedSnippet();
    void previewFollowsTheKeyboard();
    void enterAndDoubleClickAskForRename();

private:
    // Selects the combo entry by key and then calls the selection handler itself; a failed QVERIFY
    // here returns from this helper only, so the test is marked failed but the caller goes on.
    void chooseSelector(const QString &key)
    {
        QVERIFY(m_library->CBWyc->SelectKey(key) >= 0);
        m_library->CBWycSelect();
    }
    // Titles in the list's own row order, which is the order the library sorted them into.
    QStringList titles() const
    {
        QStringList out;
        for (const KeyedEntry &e : m_library->LBWyc->entries())
            out << e.title;
        return out;
    }

    // Collects the texts reported while a test runs; a test checks their count to see that a
    // failure was told to the user.
    std::unique_ptr<RecordingReporter> m_reporter;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<QWidget> m_window;
    // Owned by m_window through the Qt parent, so it goes away when the window is reset and is
    // never deleted on its own.
    SnippetLibrary *m_library = nullptr;
};

void TestSnippetLibrary::init()
{
    m_reporter = std::make_unique<RecordingReporter>();
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    // Schema S1DS with empty content; all three snippets are made under it.
    LibraryRows::insertSchema("S1DS", QStringLiteral("Umowa najmu"), QByteArray());
    // The group key is stored padded with blanks while the snippets name it "G1"; the group mode
    // still lists it as "G1" and finds both of its snippets.
    LibraryRows::insertSnippetGroup(" G1 ", QStringLiteral("Najem"));
    LibraryRows::insertSnippet("W1DW", QStringLiteral("Zapłata"), "S1DS", "G1",
                               LibraryRows::rtfOf({QStringLiteral("\\'a7 Zap\\'b3ata czynszu")}));
    // W2DW has a blank group key, so it shows under the schema but under no group.
    LibraryRows::insertSnippet("W2DW", QStringLiteral("czynsz"), "S1DS", " ", LibraryRows::rtfOf({"Czynsz"}));
    // W3DW has no text, so its preview stays empty.
    LibraryRows::insertSnippet("W3DW", QStringLiteral("Łączność"), "S1DS", "G1", QByteArray());

    m_window = std::make_unique<QWidget>();
    m_library = new SnippetLibrary(m_window.get());
    // Starts in schema mode with the one schema offered and nothing chosen yet.
    m_library->ShowSchemaSelector({KeyedEntry{QStringLiteral("Umowa najmu"), "S1DS"}});
}

// Resets in the reverse of the order init created them, the window and the library with it first.
void TestSnippetLibrary::cleanup()
{
    m_window.reset();
    m_db.reset();
    m_reporter.reset();
}

void TestSnippetLibrary::choosingListsSnippetsSorted()
{
    QVERIFY(m_library->CBWyc->isEnabled());
    QCOMPARE(m_library->CBWyc->currentIndex(), -1);
    chooseSelector("S1DS");
    // The expected order ignores case and puts "Ł" between "c" and "Z"; a plain sort by code unit
    // would give "Zapłata", "czynsz", "Łączność".
    QCOMPARE(titles(), (QStringList{"czynsz", QStringLiteral("Łączność"), QStringLiteral("Zapłata")}));
    QCOMPARE(m_library->CBWyc->userHint, QStringLiteral("Umowa najmu"));
    // Listing must leave no database transaction open.
    QVERIFY(!IsTransactionActive());
}

void TestSnippetLibrary::modeSwitchKeepsListAndPreview()
{
    chooseSelector("S1DS");
    // Row 2 is "Zapłata" in the sorted list; the mouse-down handler is called directly to load its
    // preview.
    m_library->LBWyc->setCurrentRow(2);
    m_library->LBWycMouseDown();
    const QString preview = m_library->REWyc->plainText();
    QVERIFY(preview.startsWith(QStringLiteral("§ Zapłata")));

    // Switching to group mode refills the combo with the groups, key trimmed to "G1", and clears
    // its choice, but keeps the listed snippets and the preview.
    m_library->Wybierajwggrup1Click();
    QCOMPARE(m_library->mode(), BrowseMode::ByGroup);
    QCOMPARE(m_library->LabelWyc->text(), QStringLiteral("Wycinki wg grup"));
    QCOMPARE(m_library->CBWyc->Items(), (KeyedEntries{KeyedEntry{QStringLiteral("Najem"), "G1"}}));
    QCOMPARE(m_library->CBWyc->currentIndex(), -1);
    QCOMPARE(m_library->LBWyc->count(), 3);
    QCOMPARE(m_library->REWyc->plainText(), preview);

    // Back in schema mode the combo again holds the one schema and the list still has three rows.
    m_library->Wybierajwgschematw1Click();
    QCOMPARE(m_library->LabelWyc->text(), QStringLiteral("Wycinki wg schematów"));
    QCOMPARE(m_library->CBWyc->count(), 1);
    QCOMPARE(m_library->LBWyc->count(), 3);
}

void TestSnippetLibrary::groupModeListsAttachedSnippets()
{
    m_library->Wybierajwggrup1Click();
    // W2DW, with its blank group key, is left out.
    chooseSelector("G1");
    QCOMPARE(titles(), (QStringList{QStringLiteral("Łączność"), QStringLiteral("Zapłata")}));
}

void TestSnippetLibrary::reloadKeepsSelectionWhenStillListed()
{
    chooseSelector("S1DS");
    m_library->LBWyc->setCurrentRow(2); // Zapłata
    // With W2DW gone the reload puts "Zapłata" at row 1; the selection follows its key W1DW, not
    // its row number.
    QVERIFY(ExecStatement(QString::fromLatin1(Sql::DeleteSnippet), {"W2DW"}));
    m_library->CBWycSelect();
    QCOMPARE(m_library->LBWyc->count(), 2);
    QCOMPARE(m_library->LBWyc->selectedKey(), QStringLiteral("W1DW"));

    // Once the selected snippet itself is gone, the reload selects nothing rather than moving to a
    // neighbour.
    QVERIFY(ExecStatement(QString::fromLatin1(Sql::DeleteSnippet), {"W1DW"}));
    m_library->CBWycSelect();
    QCOMPARE(m_library->LBWyc->count(), 1);
    QVERIFY(m_library->LBWyc->selectedEntry().isEmpty());
}

void TestSnippetLibrary::previewShowsPressedSnippet()
{
    chooseSelector("S1DS");
    // The list needs a size and a shown window before visualItemRect gives rectangles that mouse
    // events can hit.
    m_library->LBWyc->setGeometry(0, 0, 200, 200);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    const QRect row0 = m_library->LBWyc->visualItemRect(m_library->LBWyc->item(0));
    QCOMPARE(row0.height(), 13);
    // Pressing row 0 ("czynsz") alone loads its preview, with no release or click.
    QTest::mousePress(m_library->LBWyc->viewport(), Qt::LeftButton, {}, row0.center());
    QCOMPARE(m_library->REWyc->plainText(), QStringLiteral("Czynsz"));
    // A snippet without text leaves the preview empty.
    const QRect row1 = m_library->LBWyc->visualItemRect(m_library->LBWyc->item(1));
    // Releasing first makes the next press a new press on row 1, "Łączność", which is stored
    // without text.
    QTest::mouseRelease(m_library->LBWyc->viewport(), Qt::LeftButton, {}, row0.center());
    QTest::mousePress(m_library->LBWyc->viewport(), Qt::LeftButton, {}, row1.center());
    QCOMPARE(m_library->REWyc->textLength(), 0);
}

void TestSnippetLibrary::previewFollowsTheKeyboard()
{
    chooseSelector("S1DS");
    SnippetListBox *list = m_library->LBWyc;
    // Changing the current row without any mouse event already updates the preview.
    list->setCurrentRow(0);
    QCOMPARE(m_library->REWyc->plainText(), QStringLiteral("Czynsz"));
    QTest::keyClick(list, Qt::Key_Down); // Łączność, stored without text
    QCOMPARE(list->selectedKey(), QStringLiteral("W3DW"));
    QCOMPARE(m_library->REWyc->textLength(), 0);
    QTest::keyClick(list, Qt::Key_Down);
    QVERIFY(m_library->REWyc->plainText().startsWith(QStringLiteral("§ Zapłata czynszu")));

    // A snippet that cannot be shown leaves the preview empty, never showing
    // the previous one under the new selection.
    QVERIFY(ExecStatement(QString::fromLatin1(Sql::UpdateSnippetContent), {QByteArray("not zlib"), "W2DW"},
                          QStringLiteral("BS")));
    // Row 0 now holds bytes that are not a zlib stream; moving onto it must clear the preview.
    QTest::keyClick(list, Qt::Key_Home);
    QCOMPARE(list->selectedKey(), QStringLiteral("W2DW"));
    QCOMPARE(m_library->REWyc->textLength(), 0);
    QCOMPARE(m_reporter->texts.size(), 1); // and says why

    // End goes to "Zapłata", which has text, so the empty preview two steps on comes from the
    // deleted row and not from what was shown before.
    QTest::keyClick(list, Qt::Key_End);
    QVERIFY(m_library->REWyc->textLength() > 0);
    // The row stays listed after its snippet is deleted, because nothing reloads the list.
    QVERIFY(ExecStatement(QString::fromLatin1(Sql::DeleteSnippet), {"W3DW"}));
    QTest::keyClick(list, Qt::Key_Up); // a snippet deleted meanwhile
    QCOMPARE(m_library->REWyc->textLength(), 0);
    QVERIFY(!IsTransactionActive());
}

void TestSnippetLibrary::enterAndDoubleClickAskForRename()
{
    chooseSelector("S1DS");
    // Renaming is only asked for: the test counts renameRequested emissions and checks the current
    // row does not change.
    QSignalSpy rename(m_library, &SnippetLibrary::renameRequested);
    m_library->LBWyc->setCurrentRow(0);
    QTest::keyClick(m_library->LBWyc, Qt::Key_Return);
    QCOMPARE(rename.count(), 1);
    QCOMPARE(m_library->LBWyc->currentRow(), 0);
    // A double-click on row 0 asks once more.
    QTest::mouseDClick(m_library->LBWyc->viewport(), Qt::LeftButton, {},
                       m_library->LBWyc->visualItemRect(m_library->LBWyc->item(0)).center());
    QCOMPARE(rename.count(), 2);
}

QTEST_MAIN(TestSnippetLibrary)
#include "tst_snippetlibrary.moc"

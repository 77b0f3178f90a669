// The schema list's events: keys, drags and drops reach the rules and ask
// for a new composition exactly when the list changed; drops come only from
// the snippet sources and the list itself; a snippet dropped from a source
// goes to the composer; nothing changes when the change guard says no.

#include "schemas/SchemaListBox.h"
#include "tests/common/KeyedEntryText.h"

#include <QListWidget>
#include <QMimeData>
#include <QSignalSpy>
#include <QtTest>

class TestSchemaListBox : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void ctrlArrowsMoveAndCompose();
    void plainArrowShowsRangeThenMoves();
    void deleteRemovesWithoutSelection();
    void dropFromSnippetList();
    void dropWithinList();
    void dropFromForeignSourceChangesNothing();
    void guardRefusalKeepsTheList_data();
    void guardRefusalKeepsTheList();
    void dragOverTracksTarget();

private:
    QPoint rowPoint(int row) { return m_list->visualItemRect(m_list->item(row)).center(); }
    QPoint belowLast() { return QPoint(5, m_list->visualItemRect(m_list->item(m_list->count() - 1)).bottom() + 5); }

    SchemaListBox *m_list = nullptr;
    QListWidget *m_snippets = nullptr;
    KeyedEntry m_snippetSelected;
};

void TestSchemaListBox::init()
{
    m_list = new SchemaListBox;
    m_list->resize(200, 200);
    m_snippets = new QListWidget;
    m_snippetSelected = LetterEntries("x").first();
    m_list->setSnippetSource(m_snippets, [this] { return m_snippetSelected; });
    m_list->setEntries(LetterEntries("abcd"), 1);
    m_list->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_list));
}

void TestSchemaListBox::cleanup()
{
    delete m_list;
    delete m_snippets;
}

void TestSchemaListBox::ctrlArrowsMoveAndCompose()
{
    QSignalSpy compose(m_list, &SchemaListBox::composeRequested);
    QTest::keyClick(m_list, Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(m_list->entries(), LetterEntries("acbd"));
    QCOMPARE(m_list->selectedRow(), 2);
    QCOMPARE(compose.count(), 1);
    QTest::keyClick(m_list, Qt::Key_Up, Qt::ControlModifier);
    QTest::keyClick(m_list, Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(m_list->entries(), LetterEntries("bacd"));
    QCOMPARE(m_list->selectedRow(), 0);
    QCOMPARE(compose.count(), 3);
    // At the top Ctrl+Up cannot move: nothing is composed.
    QTest::keyClick(m_list, Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(compose.count(), 3);
    QCOMPARE(m_list->entries(), LetterEntries("bacd"));
}

void TestSchemaListBox::plainArrowShowsRangeThenMoves()
{
    QSignalSpy compose(m_list, &SchemaListBox::composeRequested);
    int rowWhenShown = -2;
    connect(m_list, &SchemaListBox::showRangeRequested, this, [&] { rowWhenShown = m_list->selectedRow(); });
    QTest::keyClick(m_list, Qt::Key_Down);
    QCOMPARE(rowWhenShown, 1);          // the range of the entry selected before the move
    QCOMPARE(m_list->selectedRow(), 2); // then the list moved as usual
    QCOMPARE(compose.count(), 0);
}

void TestSchemaListBox::deleteRemovesWithoutSelection()
{
    QSignalSpy compose(m_list, &SchemaListBox::composeRequested);
    QTest::keyClick(m_list, Qt::Key_Delete);
    QCOMPARE(m_list->entries(), LetterEntries("acd"));
    QCOMPARE(m_list->selectedRow(), -1);
    QCOMPARE(compose.count(), 1);
    QTest::keyClick(m_list, Qt::Key_Delete); // nothing selected: nothing happens
    QCOMPARE(m_list->count(), 3);
    QCOMPARE(compose.count(), 1);
}

// The list hands a snippet dropped from a source to the composer, with the
// row it landed on; it changes nothing itself and asks nothing.
void TestSchemaListBox::dropFromSnippetList()
{
    int asked = 0;
    m_list->setChangeGuard([&] { ++asked; return true; });
    QSignalSpy compose(m_list, &SchemaListBox::composeRequested);
    QSignalSpy dropped(m_list, &SchemaListBox::snippetDropped);
    m_list->LBSchemDragDrop(m_snippets, rowPoint(2));
    m_list->LBSchemDragDrop(m_snippets, belowLast());
    QCOMPARE(dropped.count(), 2);
    QCOMPARE(dropped.at(0).at(0).value<KeyedEntry>(), LetterEntries("x").first());
    QCOMPARE(dropped.at(0).at(1).toInt(), 2);
    QCOMPARE(dropped.at(1).at(1).toInt(), 4);
    // A second source (the search results) is taken the same way.
    QListWidget results;
    const KeyedEntry found = LetterEntries("y").first();
    m_list->addSnippetSource(&results, [&] { return found; });
    QVERIFY(m_list->acceptsDropFrom(&results));
    QVERIFY(m_list->acceptsDropFrom(m_snippets));
    m_list->LBSchemDragDrop(&results, rowPoint(0));
    QCOMPARE(dropped.count(), 3);
    QCOMPARE(dropped.at(2).at(0).value<KeyedEntry>(), found);
    QCOMPARE(dropped.at(2).at(1).toInt(), 0);

    QCOMPARE(m_list->entries(), LetterEntries("abcd"));
    QCOMPARE(compose.count(), 0);
    QCOMPARE(asked, 0);
}

void TestSchemaListBox::dropWithinList()
{
    QSignalSpy compose(m_list, &SchemaListBox::composeRequested);
    m_list->LBSchemDragDrop(m_list, belowLast()); // b to the end
    QCOMPARE(m_list->entries(), LetterEntries("acdb"));
    QCOMPARE(m_list->selectedRow(), 3);
    m_list->LBSchemDragDrop(m_list, rowPoint(0)); // and back to the top
    QCOMPARE(m_list->entries(), LetterEntries("bacd"));
    QCOMPARE(m_list->selectedRow(), 0);
    QCOMPARE(compose.count(), 2);
}

void TestSchemaListBox::dropFromForeignSourceChangesNothing()
{
    QSignalSpy compose(m_list, &SchemaListBox::composeRequested);
    QListWidget stranger;
    QVERIFY(m_list->acceptsDropFrom(m_list));
    QVERIFY(m_list->acceptsDropFrom(m_snippets));
    QVERIFY(!m_list->acceptsDropFrom(&stranger));
    QVERIFY(!m_list->acceptsDropFrom(nullptr));

    // Another widget's drop, and text dragged in from another program (no
    // source widget), used to be taken as a move of the selected entry.
    m_list->LBSchemDragDrop(&stranger, rowPoint(3));
    QMimeData data;
    data.setText(QStringLiteral("obcy tekst"));
    QDragEnterEvent enter(rowPoint(3), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_list->viewport(), &enter);
    QVERIFY(!enter.isAccepted());
    QCOMPARE(m_list->dragTarget(), -1); // no insertion line for it
    QDropEvent drop(QPointF(rowPoint(3)), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_list->viewport(), &drop);
    QVERIFY(!drop.isAccepted());

    QCOMPARE(m_list->entries(), LetterEntries("abcd"));
    QCOMPARE(m_list->selectedRow(), 1);
    QCOMPARE(compose.count(), 0);
    // A drag out of the list offers a copy only: no target can remove the entry.
    QCOMPARE(m_list->model()->supportedDragActions(), Qt::DropActions(Qt::CopyAction));
}

void TestSchemaListBox::guardRefusalKeepsTheList_data()
{
    QTest::addColumn<int>("action");
    QTest::newRow("Ctrl+Down") << 0;
    QTest::newRow("Delete") << 1;
    QTest::newRow("drop within the list") << 3;
}

void TestSchemaListBox::guardRefusalKeepsTheList()
{
    QFETCH(int, action);
    int asked = 0;
    bool answer = false;
    m_list->setChangeGuard([&] { ++asked; return answer; });
    QSignalSpy compose(m_list, &SchemaListBox::composeRequested);
    const auto act = [&] {
        switch (action) {
        case 0: QTest::keyClick(m_list, Qt::Key_Down, Qt::ControlModifier); break;
        case 1: QTest::keyClick(m_list, Qt::Key_Delete); break;
        default: m_list->LBSchemDragDrop(m_list, belowLast()); break;
        }
    };
    act();
    QCOMPARE(asked, 1);
    QCOMPARE(m_list->entries(), LetterEntries("abcd"));
    QCOMPARE(m_list->selectedRow(), 1);
    QCOMPARE(compose.count(), 0);

    answer = true;
    act();
    QCOMPARE(asked, 2);
    QVERIFY(m_list->entries() != LetterEntries("abcd"));
    QCOMPARE(compose.count(), 1);

    // Keys that change nothing ask nothing.
    QTest::keyClick(m_list, Qt::Key_Home);
    QTest::keyClick(m_list, Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(asked, 2);
}

void TestSchemaListBox::dragOverTracksTarget()
{
    QCOMPARE(m_list->dragTarget(), -1);
    m_list->LBSchemDragOver(rowPoint(3));
    QCOMPARE(m_list->dragTarget(), 3);
    m_list->LBSchemDragOver(belowLast());
    QCOMPARE(m_list->dragTarget(), 4);
    QCOMPARE(m_list->dropTargetAt(QPoint(-50, -50)), 0); // outside the list
}

QTEST_MAIN(TestSchemaListBox)
#include "tst_schemalistbox.moc"

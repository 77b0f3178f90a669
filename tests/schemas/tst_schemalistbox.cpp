// The schema list's events: keys, drags and drops reach the rules and ask
// for a new composition exactly when the list changed.

#include "schemas/SchemaListBox.h"

#include <QListWidget>
#include <QSignalSpy>
#include <QtTest>

namespace {
const QStringList abcd{"a", "b", "c", "d"};
}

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
    void dragOverTracksTarget();

private:
    QPoint rowPoint(int row) { return m_list->visualItemRect(m_list->item(row)).center(); }
    QPoint belowLast() { return QPoint(5, m_list->visualItemRect(m_list->item(m_list->count() - 1)).bottom() + 5); }

    SchemaListBox *m_list = nullptr;
    QListWidget *m_snippets = nullptr;
    QString m_snippetSelected;
};

void TestSchemaListBox::init()
{
    m_list = new SchemaListBox;
    m_list->resize(200, 200);
    m_snippets = new QListWidget;
    m_snippetSelected = QStringLiteral("x");
    m_list->setSnippetSource(m_snippets, [this] { return m_snippetSelected; });
    m_list->setEntries(abcd, 1);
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
    QCOMPARE(m_list->entries(), (QStringList{"a", "c", "b", "d"}));
    QCOMPARE(m_list->selectedRow(), 2);
    QCOMPARE(compose.count(), 1);
    QTest::keyClick(m_list, Qt::Key_Up, Qt::ControlModifier);
    QTest::keyClick(m_list, Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(m_list->entries(), (QStringList{"b", "a", "c", "d"}));
    QCOMPARE(m_list->selectedRow(), 0);
    QCOMPARE(compose.count(), 3);
    // At the top Ctrl+Up cannot move: nothing is composed.
    QTest::keyClick(m_list, Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(compose.count(), 3);
    QCOMPARE(m_list->entries(), (QStringList{"b", "a", "c", "d"}));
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
    QCOMPARE(m_list->entries(), (QStringList{"a", "c", "d"}));
    QCOMPARE(m_list->selectedRow(), -1);
    QCOMPARE(compose.count(), 1);
    QTest::keyClick(m_list, Qt::Key_Delete); // nothing selected: nothing happens
    QCOMPARE(m_list->count(), 3);
    QCOMPARE(compose.count(), 1);
}

void TestSchemaListBox::dropFromSnippetList()
{
    QSignalSpy compose(m_list, &SchemaListBox::composeRequested);
    m_list->LBSchemDragDrop(m_snippets, rowPoint(2));
    QCOMPARE(m_list->entries(), (QStringList{"a", "b", "x", "c", "d"}));
    QCOMPARE(m_list->selectedRow(), 2);
    m_list->LBSchemDragDrop(m_snippets, belowLast());
    QCOMPARE(m_list->entries().last(), QStringLiteral("x"));
    QCOMPARE(m_list->selectedRow(), 5);
    QCOMPARE(compose.count(), 2);
    // No snippet selected in the snippet list: nothing is inserted.
    m_snippetSelected.clear();
    m_list->LBSchemDragDrop(m_snippets, rowPoint(0));
    QCOMPARE(m_list->count(), 6);
    QCOMPARE(compose.count(), 2);
}

void TestSchemaListBox::dropWithinList()
{
    QSignalSpy compose(m_list, &SchemaListBox::composeRequested);
    m_list->LBSchemDragDrop(m_list, belowLast()); // b to the end
    QCOMPARE(m_list->entries(), (QStringList{"a", "c", "d", "b"}));
    QCOMPARE(m_list->selectedRow(), 3);
    m_list->LBSchemDragDrop(m_list, rowPoint(0)); // and back to the top
    QCOMPARE(m_list->entries(), (QStringList{"b", "a", "c", "d"}));
    QCOMPARE(m_list->selectedRow(), 0);
    QCOMPARE(compose.count(), 2);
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

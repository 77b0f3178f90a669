#include "schemas/SchemaListBox.h"

#include "schemas/SchemaListRules.h"
#include "store/TextUtils.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QPainter>

using namespace SchemaListRules;

SchemaListBox::SchemaListBox(QWidget *parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);
    // The list draws its own insertion line.
    setDropIndicatorShown(false);
}

QStringList SchemaListBox::entries() const
{
    QStringList out;
    out.reserve(count());
    for (int i = 0; i < count(); ++i)
        out << item(i)->text();
    return out;
}

void SchemaListBox::setEntries(const QStringList &entries, int selectedRow)
{
    const QSignalBlocker quiet(this);
    clear();
    addItems(entries);
    if (selectedRow >= 0 && selectedRow < count())
        setCurrentRow(selectedRow);
    else
        setCurrentRow(-1);
}

int SchemaListBox::selectedRow() const
{
    const QList<QListWidgetItem *> items = selectedItems();
    return items.isEmpty() ? -1 : row(items.first());
}

QString SchemaListBox::selectedKey() const
{
    const int r = selectedRow();
    return r < 0 ? QString() : GetToken(2, item(r)->text(), KeySeparator);
}

void SchemaListBox::setSnippetSource(QWidget *source, std::function<QString()> selectedEntry)
{
    m_snippetSource = source;
    m_selectedSnippet = std::move(selectedEntry);
}

int SchemaListBox::dropTargetAt(const QPoint &pos) const
{
    if (!viewport()->rect().contains(pos))
        return 0;
    const QModelIndex index = indexAt(pos);
    return dropTarget(index.isValid() ? index.row() : -1, count());
}

void SchemaListBox::LBSchemKeyDown(QKeyEvent *event)
{
    ListKey key = ListKey::Other;
    switch (event->key()) {
    case Qt::Key_Up: key = ListKey::Up; break;
    case Qt::Key_Down: key = ListKey::Down; break;
    case Qt::Key_Delete: key = ListKey::Delete; break;
    default: break;
    }
    ListState state{entries(), selectedRow()};
    const KeyOutcome outcome = applyKey(state, key, event->modifiers() & Qt::ControlModifier);
    if (outcome.showRangeFirst)
        emit showRangeRequested();
    if (outcome.consumed) {
        event->accept();
        setEntries(state.entries, state.selected);
    }
    if (outcome.compose)
        emit composeRequested();
    if (!outcome.consumed)
        QListWidget::keyPressEvent(event);
}

void SchemaListBox::LBSchemDragOver(const QPoint &pos)
{
    m_dragTarget = dropTargetAt(pos);
    viewport()->update();
}

void SchemaListBox::LBSchemDragDrop(QObject *source, const QPoint &pos)
{
    const int target = dropTargetAt(pos);
    ListState state{entries(), selectedRow()};
    bool changed = false;
    if (source && source == m_snippetSource)
        changed = dropSnippet(state, target, m_selectedSnippet ? m_selectedSnippet() : QString());
    else
        changed = moveSelected(state, target);
    if (!changed)
        return;
    setEntries(state.entries, state.selected);
    emit composeRequested();
}

void SchemaListBox::keyPressEvent(QKeyEvent *event) { LBSchemKeyDown(event); }

void SchemaListBox::dragEnterEvent(QDragEnterEvent *event)
{
    // Every source is welcome; only the two lists start drags.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    LBSchemDragOver(event->position().toPoint());
}

void SchemaListBox::dragMoveEvent(QDragMoveEvent *event)
{
    event->setDropAction(Qt::CopyAction);
    event->accept();
    LBSchemDragOver(event->position().toPoint());
}

void SchemaListBox::dragLeaveEvent(QDragLeaveEvent *event)
{
    m_dragTarget = -1;
    viewport()->update();
    event->accept();
}

void SchemaListBox::dropEvent(QDropEvent *event)
{
    // A copy, never a move: the view that started the drag must not remove
    // its own items afterwards; the rules here decide what moves.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    m_dragTarget = -1;
    viewport()->update();
    LBSchemDragDrop(event->source(), event->position().toPoint());
}

void SchemaListBox::paintEvent(QPaintEvent *event)
{
    QListWidget::paintEvent(event);
    if (m_dragTarget < 0)
        return;
    // Along the top of the target row; below the last entry, along its bottom.
    int y = 0;
    if (m_dragTarget < count()) {
        y = visualItemRect(item(m_dragTarget)).top();
    } else if (count() > 0) {
        y = visualItemRect(item(count() - 1)).bottom() + 1;
    }
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Text));
    painter.drawLine(0, y, viewport()->width() - 1, y);
}

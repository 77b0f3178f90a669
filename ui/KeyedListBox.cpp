/*
 * Each entry is kept as an item whose text is the title and whose KeyRole data is the key, and
 * entries are rebuilt from those items when read. Command-facing changes run under a
 * QSignalBlocker, so selection signals come only from the user. Drags out of the list are forced
 * to copies. Incoming drags pass through takeDrag, which consults the drop filter and reports the
 * position to the overridable hooks. dropEvent ends the drag state before handing an accepted drop
 * to dropped().
 */
#include "ui/KeyedListBox.h"

#include "ui/LBDrawItem.h"
#include "ui/WindowFont.h"

#include <QDragMoveEvent>
#include <QDropEvent>

KeyedListBox::KeyedListBox(QWidget *parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setFont(WindowFont());
    setItemDelegate(new LBDrawItem(LBDrawItem::ListRow, this));
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
}

QListWidgetItem *KeyedListBox::makeItem(const KeyedEntry &entry)
{
    auto *item = new QListWidgetItem(entry.title);
    item->setData(KeyedEntry::KeyRole, entry.key);
    return item;
}

KeyedEntry KeyedListBox::entryAt(int row) const
{
    // item() gives null for a row outside 0..count()-1, including the -1 from selectedRow, so an
    // empty entry comes back.
    const QListWidgetItem *it = item(row);
    if (!it)
        return {};
    return {it->text(), it->data(KeyedEntry::KeyRole).toString()};
}

KeyedEntries KeyedListBox::entries() const
{
    KeyedEntries out;
    out.reserve(count());
    for (int i = 0; i < count(); ++i)
        out << entryAt(i);
    return out;
}

QStringList KeyedListBox::keys() const { return KeysOf(entries()); }

void KeyedListBox::setEntries(const KeyedEntries &entries, int selectedRow)
{
    const QSignalBlocker quiet(this);
    clear();
    for (const KeyedEntry &e : entries)
        addItem(makeItem(e));
    selectRow(selectedRow);
}

void KeyedListBox::insertEntry(int row, const KeyedEntry &entry)
{
    const QSignalBlocker quiet(this);
    // Out-of-range rows are clamped: -1 inserts at the top, and anything past the end appends.
    insertItem(qBound(0, row, count()), makeItem(entry));
}

int KeyedListBox::rowOfKey(const QString &key, int from) const
{
    for (int i = qMax(0, from); i < count(); ++i)
        if (item(i)->data(KeyedEntry::KeyRole).toString() == key)
            return i;
    return -1;
}

int KeyedListBox::renameKey(const QString &key, const QString &title)
{
    int renamed = 0;
    // Each search starts after the renamed row, so every entry with the key is visited once.
    for (int row = rowOfKey(key); row >= 0; row = rowOfKey(key, row + 1)) {
        item(row)->setText(title);
        ++renamed;
    }
    return renamed;
}

int KeyedListBox::removeKey(const QString &key)
{
    int removed = 0;
    // After a removal the next item slides into the same row, so the search restarts at row rather
    // than row + 1. For example, with the key at rows 2 and 3, row 2 goes, the old row 3 becomes
    // row 2 and is found there.
    for (int row = rowOfKey(key); row >= 0; row = rowOfKey(key, row)) {
        removeRow(row);
        ++removed;
    }
    return removed;
}

void KeyedListBox::removeRow(int row)
{
    const QSignalBlocker quiet(this);
    delete takeItem(row);
}

int KeyedListBox::selectedRow() const
{
    const QList<QListWidgetItem *> items = selectedItems();
    return items.isEmpty() ? -1 : row(items.first());
}

KeyedEntry KeyedListBox::selectedEntry() const { return entryAt(selectedRow()); }

int KeyedListBox::selectKey(const QString &key)
{
    const int row = key.isEmpty() ? -1 : rowOfKey(key);
    selectRow(row);
    return row;
}

void KeyedListBox::selectRow(int row)
{
    const QSignalBlocker quiet(this);
    if (row >= 0 && row < count()) {
        setCurrentRow(row);
    } else {
        setCurrentRow(-1);
        clearSelection();
    }
}

void KeyedListBox::setDropFilter(DropFilter filter)
{
    m_dropFilter = std::move(filter);
    // Without a filter the list is drag-only and takes no drops.
    setDragDropMode(m_dropFilter ? QAbstractItemView::DragDrop : QAbstractItemView::DragOnly);
    // The list draws what a drop would do itself, if anything.
    setDropIndicatorShown(false);
}

bool KeyedListBox::acceptsDropFrom(const QObject *source) const
{
    return m_dropFilter && m_dropFilter(source);
}

void KeyedListBox::startDrag(Qt::DropActions supportedActions)
{
    Q_UNUSED(supportedActions);
    // A move accepted by any target would take the entry out of this list.
    QListWidget::startDrag(Qt::CopyAction);
}

bool KeyedListBox::takeDrag(QDragMoveEvent *event)
{
    // A refused source is ignored, so the drag shows no drop here.
    if (!acceptsDropFrom(event->source())) {
        event->ignore();
        return false;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    draggedOver(event->position().toPoint());
    return true;
}

void KeyedListBox::dragEnterEvent(QDragEnterEvent *event)
{
    QListWidget::dragEnterEvent(event);
    // The base handler runs first for its own drag state; takeDrag then decides acceptance,
    // overriding what the base set.
    takeDrag(event);
}

void KeyedListBox::dragMoveEvent(QDragMoveEvent *event)
{
    // The view scrolls while a drag nears its edge.
    QListWidget::dragMoveEvent(event);
    takeDrag(event);
}

void KeyedListBox::dragLeaveEvent(QDragLeaveEvent *event)
{
    QListWidget::dragLeaveEvent(event);
    dragEnded();
}

void KeyedListBox::dropEvent(QDropEvent *event)
{
    // The base dropEvent is not called, so the auto-scroll and drag state are ended here, before
    // the filter check, and a refused drop leaves nothing running.
    stopAutoScroll();
    setState(NoState);
    dragEnded();
    if (!acceptsDropFrom(event->source())) {
        event->ignore();
        return;
    }
    // A copy, never a move: the list the drag came from keeps its entry; the
    // handler decides what changes.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    dropped(event->source(), event->position().toPoint());
}

/*
 * Schema list box that turns key presses and drops into list changes through the pure
 * SchemaListRules functions. Each handler copies the entries and the selected row into a
 * ListState, lets a rule change it, asks the change guard, then writes the state back with
 * setEntries and emits composeRequested. Drops from registered snippet sources are not inserted
 * here but passed on through snippetDropped with their target row. While a drag hovers,
 * m_dragTarget holds the drop row for paintEvent's insertion line, and dragEnded resets it to -1.
 */
#include "schemas/SchemaListBox.h"

#include "schemas/SchemaListRules.h"

#include <QKeyEvent>
#include <QPainter>

using namespace SchemaListRules;

SchemaListBox::SchemaListBox(QWidget *parent) : KeyedListBox(parent)
{
    // Drags start here or in a snippet source; nothing else may change the
    // document's order.
    setDropFilter([this](const QObject *source) {
        // Admits drops only from this list itself and from the registered snippet sources.
        return source && (source == this || snippetSource(source));
    });
}

void SchemaListBox::setSnippetSource(QWidget *source, std::function<KeyedEntry()> selectedEntry)
{
    // Slot 0 is kept for the snippet list: when addSnippetSource is called first it leaves an
    // empty placeholder there, which this then fills.
    if (m_snippetSources.isEmpty())
        m_snippetSources.append(SnippetSource{});
    m_snippetSources.first() = SnippetSource{source, std::move(selectedEntry)};
}

void SchemaListBox::addSnippetSource(QWidget *source, std::function<KeyedEntry()> draggedEntry)
{
    if (m_snippetSources.isEmpty())
        m_snippetSources.append(SnippetSource{});
    m_snippetSources.append(SnippetSource{source, std::move(draggedEntry)});
}

const std::function<KeyedEntry()> *SchemaListBox::snippetSource(const QObject *source) const
{
    if (!source)
        return nullptr;
    // A QPointer turns null when its widget is deleted, so a deleted source never matches.
    for (const SnippetSource &known : m_snippetSources)
        if (known.widget && known.widget == source)
            return &known.entry;
    return nullptr;
}

void SchemaListBox::setChangeGuard(std::function<bool()> mayChange) { m_mayChange = std::move(mayChange); }

int SchemaListBox::dropTargetAt(const QPoint &pos) const
{
    // A point outside the viewport gives row 0, the top of the list.
    if (!viewport()->rect().contains(pos))
        return 0;
    const QModelIndex index = indexAt(pos);
    // Space below the rows has no valid index, so -1 makes dropTarget pick the end: with 5 rows, a
    // point below them gives 5.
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
    // A guard refusal swallows the key: the changed state is dropped and nothing is shown or
    // composed.
    if (outcome.compose && !mayChange()) {
        event->accept();
        return;
    }
    // Emitted before the list handles a plain arrow itself, so the range shown is that of the
    // entry selected before the selection moves.
    if (outcome.showRangeFirst)
        emit showRangeRequested();
    if (outcome.consumed) {
        event->accept();
        setEntries(state.entries, state.selected);
    }
    if (outcome.compose)
        emit composeRequested();
    // Keys the rules did not consume, such as plain arrows, get the list's default handling.
    if (!outcome.consumed)
        KeyedListBox::keyPressEvent(event);
}

void SchemaListBox::LBSchemDragOver(const QPoint &pos)
{
    m_dragTarget = dropTargetAt(pos);
    viewport()->update();
}

void SchemaListBox::LBSchemDragDrop(QObject *source, const QPoint &pos)
{
    if (!acceptsDropFrom(source))
        return;
    const int target = dropTargetAt(pos);
    if (const std::function<KeyedEntry()> *entry = snippetSource(source)) {
        // The entry is handed on even when the source gives no reader; an empty entry goes out
        // then.
        emit snippetDropped(*entry ? (*entry)() : KeyedEntry(), target);
        return;
    }
    ListState state{entries(), selectedRow()};
    // A move that leaves the entry in place still passes the guard and recomposes.
    if (!moveSelected(state, target) || !mayChange())
        return;
    setEntries(state.entries, state.selected);
    emit composeRequested();
}

void SchemaListBox::keyPressEvent(QKeyEvent *event) { LBSchemKeyDown(event); }

void SchemaListBox::dragEnded()
{
    m_dragTarget = -1;
    viewport()->update();
}

void SchemaListBox::paintEvent(QPaintEvent *event)
{
    KeyedListBox::paintEvent(event);
    if (m_dragTarget < 0)
        return;
    // Along the top of the target row; below the last entry, along its bottom.
    int y = 0;
    // E.g. with 3 rows, target 1 draws along the top of row 1 and target 3 one pixel below row 2;
    // with no rows the line stays at y 0.
    if (m_dragTarget < count()) {
        y = visualItemRect(item(m_dragTarget)).top();
    } else if (count() > 0) {
        y = visualItemRect(item(count() - 1)).bottom() + 1;
    }
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Text));
    painter.drawLine(0, y, viewport()->width() - 1, y);
}

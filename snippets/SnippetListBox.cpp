/*
 * Extends the keyed list with sorted filling and insertion, and turns raw key and mouse events
 * into the library's pressedOn and renameRequested signals.
 */
#include "snippets/SnippetListBox.h"

#include <QKeyEvent>

SnippetListBox::SnippetListBox(QWidget *parent) : KeyedListBox(parent) {}

void SnippetListBox::fill(KeyedEntries entries, const QString &keyToSelect)
{
    SortKeyedEntries(entries);
    setEntries(entries);
    selectKey(keyToSelect);
}

int SnippetListBox::addEntry(const KeyedEntry &entry)
{
    // The row comes from an upper bound, so a new entry goes after any entries that sort equal to
    // it.
    const int row = SortedInsertRow(entries(), entry);
    insertEntry(row, entry);
    return row;
}

void SnippetListBox::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        emit renameRequested();
        return;
    }
    KeyedListBox::keyPressEvent(event);
}

void SnippetListBox::mousePressEvent(QMouseEvent *event)
{
    const int before = selectedRow();
    KeyedListBox::mousePressEvent(event);
    // A press that moved the selection emits nothing here: itemSelectionChanged already reports
    // it, so the preview is not read twice.
    if (selectedRow() == before)
        emit pressedOn();
}

void SnippetListBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    KeyedListBox::mouseDoubleClickEvent(event);
    emit renameRequested();
}

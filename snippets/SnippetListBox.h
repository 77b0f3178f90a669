#pragma once
// The snippet list LBWyc: keyed entries (ui/KeyedListBox.h) kept in title
// order (KeyedEntryLess), one selected, 13 pixels a row. A press shows the
// snippet in the preview; Enter and a double click ask for a rename;
// pressing and moving the mouse starts a drag (a copy: the entry stays).
//
// For commands: fill() replaces the list sorted; addEntry() puts a new
// snippet at its sorted place; renameKey(), removeKey(), selectedEntry()
// and selectKey() come from KeyedListBox. The list takes no drops until it
// is given a drop filter (setDropFilter).

#include "ui/KeyedListBox.h"

class SnippetListBox : public KeyedListBox {
    Q_OBJECT
public:
    explicit SnippetListBox(QWidget *parent = nullptr);

    // Replaces the entries (sorted here) and selects the one with
    // keyToSelect, if listed; nothing selected otherwise.
    void fill(KeyedEntries entries, const QString &keyToSelect);
    // Inserts one entry at its sorted place; returns its row.
    int addEntry(const KeyedEntry &entry);

signals:
    // A mouse button went down and left the selection as it was (a press
    // that moves the selection is told by itemSelectionChanged).
    void pressedOn();
    void renameRequested();  // Enter or a double click

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};

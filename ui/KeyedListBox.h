#pragma once
// A list of keyed entries (ui/KeyedEntry.h), one selected at most, drawn by
// LBDrawItem: the base of the snippet list LBWyc and the schema list LBSchem.
// Each item's text is the entry's title and its data the key, so the
// accessible name, keyboard search and Ctrl+C give the title alone.
//
// What commands use:
//   list->entries(), entryAt(row), keys()          read
//   list->setEntries(entries, row)                 replace all, select row (-1: none)
//   list->insertEntry(row, e), appendEntry(e)      add
//   list->renameKey(key, title)                    every entry of that key gets the new title
//   list->removeKey(key), removeRow(row)           take entries out
//   list->selectedEntry(), selectedKey(),
//         selectedTitle(), selectedRow()           the selection (empty / -1 when none)
//   list->selectKey(key)                           select the first entry of that key
// None of these emits the selection signals: they are the commands' own
// changes, not the user's.
//
// Drags: a drag out of the list offers a copy only, so no drop anywhere ever
// removes the entry here. Drops: the list takes none until it is given a
// drop filter; then a drag is accepted when filter(source) says so (source
// is the widget the drag started from; nullptr for another program), and a
// drop is handed to dropped().
//   list->setDropFilter([=](const QObject *source) { return source == otherList; });
//   connect(list, &KeyedListBox::entryDropped, ...);   // or override dropped()

#include "ui/KeyedEntry.h"

#include <QListWidget>

#include <functional>

class KeyedListBox : public QListWidget {
    Q_OBJECT
public:
    using DropFilter = std::function<bool(const QObject *source)>;

    explicit KeyedListBox(QWidget *parent = nullptr);

    KeyedEntries entries() const;
    KeyedEntry entryAt(int row) const; // empty out of range
    QStringList keys() const;
    void setEntries(const KeyedEntries &entries, int selectedRow = -1);
    void insertEntry(int row, const KeyedEntry &entry);
    void appendEntry(const KeyedEntry &entry) { insertEntry(count(), entry); }
    int rowOfKey(const QString &key, int from = 0) const; // -1 when none
    // Every entry of that key takes the new title where it stands; returns
    // how many did.
    int renameKey(const QString &key, const QString &title);
    // Removes every entry of that key; returns how many.
    int removeKey(const QString &key);
    void removeRow(int row);

    int selectedRow() const;
    KeyedEntry selectedEntry() const;
    QString selectedKey() const { return selectedEntry().key; }
    QString selectedTitle() const { return selectedEntry().title; }
    // Selects the first entry of that key and returns its row; -1 (nothing
    // selected) when none.
    int selectKey(const QString &key);
    void selectRow(int row); // -1 or out of range: nothing selected

    void setDropFilter(DropFilter filter);
    bool acceptsDropFrom(const QObject *source) const;

signals:
    // An accepted drop at pos (viewport coordinates).
    void entryDropped(QObject *source, const QPoint &pos);

protected:
    // Called while an accepted drag moves over pos, when it leaves, and on
    // an accepted drop; dropped() emits entryDropped by default.
    virtual void draggedOver(const QPoint &pos) { Q_UNUSED(pos); }
    virtual void dragEnded() {}
    virtual void dropped(QObject *source, const QPoint &pos) { emit entryDropped(source, pos); }

    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction; }
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    static QListWidgetItem *makeItem(const KeyedEntry &entry);
    // Takes a drag from an accepted source (as a copy) or turns it away.
    bool takeDrag(QDragMoveEvent *event);
    DropFilter m_dropFilter;
};

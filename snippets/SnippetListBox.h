#pragma once
// The snippet list LBWyc: keyed entries (title, separator, key) kept in
// title order, one selected, drawn by LBDrawItem (the title only, 13 pixels
// a row). A press shows the snippet in the preview; Enter and a double click
// ask for a rename; pressing and moving the mouse starts a drag.

#include <QListWidget>
#include <QStyledItemDelegate>

// Draws the display text of a keyed entry, never its key: the row filled in
// the list's colours for its state, the title at the row's left and top
// edge, clipped to the row. Shared by the snippet and the schema list.
class LBDrawItem : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int ItemHeight = 13;
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

class SnippetListBox : public QListWidget {
    Q_OBJECT
public:
    explicit SnippetListBox(QWidget *parent = nullptr);

    QStringList entries() const;
    // Replaces the entries (sorted here) and selects the one with key, if listed.
    void setEntries(QStringList entries, const QString &selectKey);
    // Inserts one entry at its sorted place; returns its row.
    int addEntry(const QString &entry);
    QString selectedEntry() const; // empty when none
    QString selectedKey() const;

signals:
    void pressedOn();        // a mouse button went down; the selection has moved
    void renameRequested();  // Enter or a double click

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};

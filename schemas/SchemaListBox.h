#pragma once
// The schema list LBSchem: the snippets of the document in document order.
// Each item's text is a keyed entry (title, separator, key); the item
// delegate draws the title only. The list rearranges itself under Ctrl+Up,
// Ctrl+Down and Delete and takes drops from the snippet list and from
// itself, drawing an insertion line while something is dragged over it; the
// composer rebuilds the document when it says so.

#include <QListWidget>

#include <functional>

class SchemaListBox : public QListWidget {
    Q_OBJECT
public:
    explicit SchemaListBox(QWidget *parent = nullptr);

    QStringList entries() const;
    // Replaces the entries and selects row (none when out of range).
    void setEntries(const QStringList &entries, int selectedRow);
    int selectedRow() const;  // -1 when none
    QString selectedKey() const;

    // The snippet list that drops come from, and how to read its selected
    // entry (empty when none) when a drag from it ends here.
    void setSnippetSource(QWidget *source, std::function<QString()> selectedEntry);

    // Where a drop at pos lands: the row under it, or the end below the last.
    int dropTargetAt(const QPoint &pos) const;
    int dragTarget() const { return m_dragTarget; } // -1 when nothing is dragged over

    // The handlers behind the events, also for callers that have no event.
    void LBSchemKeyDown(QKeyEvent *event);
    void LBSchemDragOver(const QPoint &pos);
    void LBSchemDragDrop(QObject *source, const QPoint &pos);

signals:
    void composeRequested();   // the list changed: rebuild the document
    void showRangeRequested(); // highlight the selected entry's text

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_snippetSource = nullptr;
    std::function<QString()> m_selectedSnippet;
    int m_dragTarget = -1;
};

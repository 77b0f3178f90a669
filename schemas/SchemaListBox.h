#pragma once
// The schema list LBSchem: the snippets of the document in document order,
// as keyed entries (ui/KeyedListBox.h). The list rearranges itself under
// Ctrl+Up, Ctrl+Down and Delete and takes drops from the snippet sources
// (the snippet list, the search results) and from itself only, drawing an
// insertion line while such a drag is over it; the composer rebuilds the
// document when it says so. A snippet dropped from a source is handed to the
// composer (snippetDropped), which inserts it as its other callers do.
//
// Before any of its own changes the list asks its change guard (the composer
// asks the user when the document has edits a recomposition would lose);
// when the guard says no, the list and the document stay as they are.

#include "ui/KeyedListBox.h"

#include <QPointer>

#include <functional>

class SchemaListBox : public KeyedListBox {
    Q_OBJECT
public:
    explicit SchemaListBox(QWidget *parent = nullptr);

    // The snippet list that drops come from, and how to read its selected
    // entry (empty when none) when a drag from it ends here.
    void setSnippetSource(QWidget *source, std::function<KeyedEntry()> selectedEntry);
    // Another widget snippets are dragged from, with how to read the entry
    // it drags. A source that is deleted is forgotten.
    void addSnippetSource(QWidget *source, std::function<KeyedEntry()> draggedEntry);
    // Asked before the list changes on a key or a drop; false keeps it.
    void setChangeGuard(std::function<bool()> mayChange);

    // Where a drop at pos lands: the row under it, or the end below the last.
    int dropTargetAt(const QPoint &pos) const;
    int dragTarget() const { return m_dragTarget; } // -1 when nothing is dragged over

    // The handlers behind the events, also for callers that have no event.
    void LBSchemKeyDown(QKeyEvent *event);
    void LBSchemDragOver(const QPoint &pos);
    void LBSchemDragDrop(QObject *source, const QPoint &pos);

signals:
    // A snippet from a snippet source was dropped at target (a row, or the
    // count for the end); entry is empty when the source had none selected.
    void snippetDropped(const KeyedEntry &entry, int target);
    void composeRequested();   // the list changed: rebuild the document
    void showRangeRequested(); // highlight the selected entry's text

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void draggedOver(const QPoint &pos) override { LBSchemDragOver(pos); }
    void dragEnded() override;
    void dropped(QObject *source, const QPoint &pos) override { LBSchemDragDrop(source, pos); }
    void paintEvent(QPaintEvent *event) override;

private:
    bool mayChange() const { return !m_mayChange || m_mayChange(); }
    // The source's way to read its entry; nullptr when source is none.
    const std::function<KeyedEntry()> *snippetSource(const QObject *source) const;

    struct SnippetSource {
        QPointer<QWidget> widget;
        std::function<KeyedEntry()> entry;
    };
    QList<SnippetSource> m_snippetSources; // the snippet list first
    std::function<bool()> m_mayChange;
    int m_dragTarget = -1;
};

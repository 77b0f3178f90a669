#pragma once
// The results of a search in the snippets' text: one row a snippet, its
// title (bold) with where it is filed, and below them a piece of its text
// around the best hit, the hit words in bold. Rows are keyed entries
// (ui/KeyedListBox.h), so the list drags a snippet as the snippet list does
// (a copy) and a row's text is its title. The row's accessible name begins
// with the title and goes on with the place and the excerpt.
//
// Enter or a double click on a row asks for it to be inserted.

#include "search/Excerpt.h"
#include "ui/KeyedListBox.h"

struct SearchResultRow {
    KeyedEntry entry;       // title and key
    QString place;          // the schema's or group's title; empty when none
    search::Excerpt excerpt;
};

class SearchResultList : public KeyedListBox {
    Q_OBJECT
public:
    explicit SearchResultList(QWidget *parent = nullptr);

    // Replaces the rows and selects the row of keyToSelect when listed.
    void setRows(const QList<SearchResultRow> &rows, const QString &keyToSelect);

signals:
    void insertRequested(); // Enter or a double click on a row

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};

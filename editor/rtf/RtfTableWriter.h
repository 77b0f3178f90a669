#pragma once
// Tables in the document: the column edges of the row being defined (\trowd,
// \cellx) and the QTextTable being filled. A row's cells are filled in order;
// the cursor moves to the next cell or row only when content for it arrives,
// so a trailing \cell or \row makes no empty cell. Nested tables are read
// into the enclosing cell.

#include <QList>

class QTextCursor;
class QTextTable;

namespace rtf {

class TableWriter {
public:
    // \trowd starts a row definition; each \cellx gives a cell's right edge
    // in twips.
    void clearCellEdges() { m_cellRights.clear(); }
    void addCellEdge(int twips);

    bool active() const { return m_table != nullptr; }
    // Starts a table at the cursor, its columns from the row definition, and
    // puts the cursor in its first cell.
    void enter(QTextCursor &cursor);
    // Puts the cursor in the cell that ended \cell or \row calls for; false
    // when none was called for (the cursor stays).
    bool moveToPendingCell(QTextCursor &cursor);
    // Puts the cursor after the table.
    void leave(QTextCursor &cursor);
    // \cell and \row: the next content goes into the next cell or row.
    void cellEnded() { m_cellPending = true; }
    void rowEnded()
    {
        m_rowPending = true;
        m_cellPending = false;
    }

private:
    QTextTable *m_table = nullptr;
    int m_row = 0, m_column = 0;
    bool m_cellPending = false, m_rowPending = false;
    QList<int> m_cellRights; // \cellx of the current row definition
};

} // namespace rtf

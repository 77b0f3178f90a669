/*
 * Builds a QTextTable from RTF row definitions. enter creates a one-row table whose columns and
 * fixed widths come from the \cellx edges gathered since clearCellEdges. moveToPendingCell then
 * grows it one row or column at a time as the \cell and \row flags ask, and leave puts the cursor
 * past it. Columns stop at MaxColumns and rows at MaxRows; past either cap, content goes into the
 * last cell.
 */
#include "editor/rtf/RtfTableWriter.h"

#include "core/Units.h"

#include <QTextCursor>
#include <QTextTable>

namespace rtf {

namespace {
constexpr int MaxColumns = 64;
constexpr int MaxRows = 100000;
}

void TableWriter::addCellEdge(int twips)
{
    // Edges past the 64th are dropped, so the column widths below are then left unset.
    if (m_cellRights.size() < MaxColumns)
        m_cellRights.append(twips);
}

void TableWriter::enter(QTextCursor &cursor)
{
    const int columns = qBound(1, int(m_cellRights.size()), MaxColumns);
    QTextTableFormat format;
    format.setBorder(1);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setCellPadding(2);
    format.setCellSpacing(0);
    // Widths are set only when every edge was kept; with no edges the table gets one column and no
    // width constraints.
    if (m_cellRights.size() == columns) {
        QList<QTextLength> widths;
        int left = 0;
        for (const int right : std::as_const(m_cellRights)) {
            // Each width is an edge minus the previous one; e.g. edges 1440 and 2880 give 1440
            // twips twice, and an edge left of the previous one gives 0.
            widths.append(QTextLength(QTextLength::FixedLength, toPixels(units::Twips(qMax(right - left, 0))).value()));
            left = right;
        }
        format.setColumnWidthConstraints(widths);
    }
    m_table = cursor.insertTable(1, columns, format);
    m_row = 0;
    m_column = 0;
    m_cellPending = m_rowPending = false;
}

bool TableWriter::moveToPendingCell(QTextCursor &cursor)
{
    if (!m_cellPending && !m_rowPending)
        return false;
    if (m_rowPending) {
        if (m_table->rows() < MaxRows) {
            m_table->appendRows(1);
            ++m_row;
        }
        m_column = 0;
    } else if (m_column + 1 < MaxColumns) {
        ++m_column;
        // Grows the table when content runs past the cells the row definition gave.
        if (m_column >= m_table->columns())
            m_table->appendColumns(1);
    }
    m_cellPending = m_rowPending = false;
    // Clamps keep cellAt in range when a cap stopped the table from growing.
    m_row = qMin(m_row, m_table->rows() - 1);
    m_column = qMin(m_column, m_table->columns() - 1);
    cursor = m_table->cellAt(m_row, m_column).firstCursorPosition();
    return true;
}

void TableWriter::leave(QTextCursor &cursor)
{
    // Needs an active table; NextBlock leaves the table's frame for the block after it.
    cursor = m_table->lastCursorPosition();
    cursor.movePosition(QTextCursor::NextBlock);
    m_table = nullptr;
    m_cellPending = m_rowPending = false;
}

} // namespace rtf

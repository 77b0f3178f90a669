// Tables: a row's cells are filled in order; the cursor moves to the next cell
// or row only when content for it arrives, so a trailing \cell or \row makes
// no empty cell. Nested tables are read into the enclosing cell.

#include "editor/rtf/RtfBuilder.h"
#include "editor/rtf/RtfUnits.h"

#include <QTextTable>

namespace rtf {

namespace {
// A row gets at most this many cells; content past it goes into the last column.
constexpr int MaxColumns = 64;
}

void Builder::enterTable()
{
    // Column count comes from the row's cell boundaries, bounded to 1..64.
    const int columns = qBound(1, int(m_cellRights.size()), MaxColumns);
    QTextTableFormat format;
    format.setBorder(1);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setCellPadding(2);
    format.setCellSpacing(0);
    if (m_cellRights.size() == columns) {
        QList<QTextLength> widths;
        int left = 0;
        for (const int right : std::as_const(m_cellRights)) {
            // Each width is a right boundary minus the previous one: boundaries 1440 and 2880
            // twips give two columns of 1440 twips each, converted to pixels; a boundary left of
            // the previous gives width 0.
            widths.append(QTextLength(QTextLength::FixedLength, twipsToPixels(qMax(right - left, 0))));
            left = right;
        }
        format.setColumnWidthConstraints(widths);
    }
    // The table starts with one row; rows and columns are added as content for them arrives.
    m_table = m_cursor.insertTable(1, columns, format);
    m_row = 0;
    m_column = 0;
    m_cellPending = m_rowPending = false;
    m_needBlock = false;
    m_blockParaValid = false;
}

void Builder::moveToPendingCell()
{
    if (!m_cellPending && !m_rowPending)
        return;
    if (m_rowPending) {
        // Rows stop being added past 100000; further rows write into the last one after the clamp
        // below.
        if (m_table->rows() < 100000) {
            m_table->appendRows(1);
            ++m_row;
        }
        m_column = 0;
    } else if (m_column + 1 < MaxColumns) {
        ++m_column;
        if (m_column >= m_table->columns())
            m_table->appendColumns(1);
    }
    m_cellPending = m_rowPending = false;
    // The clamp keeps the cell inside the table when a row or column could not be added.
    m_row = qMin(m_row, m_table->rows() - 1);
    m_column = qMin(m_column, m_table->columns() - 1);
    m_cursor = m_table->cellAt(m_row, m_column).firstCursorPosition();
    m_needBlock = false;
    m_blockParaValid = false;
}

void Builder::leaveTable()
{
    m_cursor = m_table->lastCursorPosition();
    m_cursor.movePosition(QTextCursor::NextBlock);
    m_table = nullptr;
    m_cellPending = m_rowPending = false;
    m_needBlock = false;
    m_blockParaValid = false;
}

// The first \cell outside a table creates one; later ones move to the cell left pending by the
// previous \cell.
void Builder::endCell()
{
    flushRun();
    if (!m_table)
        enterTable();
    else
        moveToPendingCell();
    if (m_needBlock) {
        m_cursor.insertBlock(QTextBlockFormat());
        m_blockParaValid = false;
        m_needBlock = false;
    }
    applyParagraph();
    m_paragraphHasContent = false;
    // Marked pending, so the move to the next cell waits for its content.
    m_cellPending = true;
}

// Outside a table \row does nothing beyond flushing the run.
void Builder::endRow()
{
    flushRun();
    if (!m_table)
        return;
    m_rowPending = true;
    m_cellPending = false;
    m_needBlock = false;
}

} // namespace rtf

#pragma once
// How the fields change a document without costing a layout per change:
// shared by the fills (DocumentFields.cpp) and their undo and redo
// (DocumentFieldsUndo.cpp). Not for other rooms.

#include <QSizeF>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace fields {

// A fill is one edit block: an editor lays the document out again once for
// all its replacements (once per replacement, from the place to the end of
// a large document, takes seconds), and cursors moved inside the block do
// not ask the layout where they stand. Opened at a position, the block's
// undo step puts the caret at the start of its paragraph (a cursor made
// for a paragraph asks no layout, as one moved to a position would);
// joinPrevious makes the changes part of the step before.
class EditBlock {
public:
    explicit EditBlock(QTextDocument &document, int position = 0, bool joinPrevious = false)
        : m_cursor(document.findBlock(qMax(0, position)))
    {
        if (m_cursor.isNull())
            m_cursor = QTextCursor(&document);
        if (joinPrevious)
            m_cursor.joinPreviousEditBlock();
        else
            m_cursor.beginEditBlock();
    }
    ~EditBlock() { m_cursor.endEditBlock(); }
    EditBlock(const EditBlock &) = delete;
    EditBlock &operator=(const EditBlock &) = delete;

private:
    QTextCursor m_cursor;
};

// Once is still too much for a large document: laying out at once all the
// text between a field's first and last place (the whole contract, as a
// rule) takes a document of a million characters a good part of a second.
// There the document goes without a page size while it is filled, which
// its layout takes as "nothing to lay out yet", and gets it back afterwards:
// the layout then lays the document out again as it does a document just
// loaded, the part on screen first and the rest in steps between events.
class LayoutLater {
public:
    LayoutLater(QTextDocument &document, bool large) : m_document(document), m_page(document.pageSize())
    {
        m_active = large && m_page.width() > 0;
        if (m_active)
            m_document.setPageSize(QSizeF(0, 0));
    }
    ~LayoutLater()
    {
        if (m_active)
            m_document.setPageSize(m_page);
    }
    LayoutLater(const LayoutLater &) = delete;
    LayoutLater &operator=(const LayoutLater &) = delete;

private:
    QTextDocument &m_document;
    QSizeF m_page;
    bool m_active = false;
};

} // namespace fields

#pragma once
// Laying a document out on pages: which paragraph stays with the next one,
// the pass that keeps them together, and the pages themselves as printing,
// the PDF file and any view of the pages draw them.

#include <QPointF>
#include <QSizeF>

#include <memory>

class QPagedPaintDevice;
class QPainter;
class QTextBlock;
class QTextCursor;
class QTextDocument;

namespace pagelayout {

// Whether the paragraph keeps with the next one (\keepn in RTF).
bool KeepsWithNext(const QTextBlock &block);
// Marks the paragraphs the cursor touches as keeping with the next one.
void SetKeepWithNext(QTextCursor &cursor);

// On a document laid out on pages (QTextDocument::setPageSize), moves every
// paragraph that keeps with the next one, together with the paragraphs
// before it that keep with it, to the next page when the paragraph it keeps
// with would start on a later page. A run of such paragraphs that would not
// fit on one page is left where it falls. Returns how many were moved.
// The document's layout is complete afterwards, every paragraph in it.
int KeepParagraphsTogether(QTextDocument &document);

// A document on the pages of a paint device: a copy laid out once, in the
// units the editor lays text out in (so its tab stops and bar tabs stay
// where the editor shows them), on pages of the device's printable size
// with 2 cm margins, every paragraph that keeps with the next one on the
// next one's page. Every paragraph of the document stands on one of the
// pages, in order. Printing, the PDF file and a view of the pages all draw
// these pages, so they show the same ones.
class PagedDocument {
public:
    PagedDocument(const QTextDocument &source, const QPagedPaintDevice &device);
    ~PagedDocument();
    PagedDocument(const PagedDocument &) = delete;
    PagedDocument &operator=(const PagedDocument &) = delete;

    int pageCount() const;
    // Draws the page numbered number (from 1) with its number at the bottom
    // right, through a painter on the device the pages were laid out for
    // (or one of the same size and resolution), at the painter's origin.
    void drawPage(QPainter &painter, int number) const;

    // The laid-out copy.
    const QTextDocument &document() const { return *m_doc; }
    // How many runs of paragraphs were moved to keep with the next one.
    int keptTogether() const { return m_kept; }

private:
    std::unique_ptr<QTextDocument> m_doc;
    QSizeF m_page;     // a page in the copy's units
    QSizeF m_scale;    // from the copy's units to the device's
    QPointF m_numberAt; // where a page number ends, in the device's units
    int m_kept = 0;
};

} // namespace pagelayout

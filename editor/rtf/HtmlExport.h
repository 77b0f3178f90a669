#pragma once
// A document as HTML that parses without errors. Qt's own HTML export
// declares a doctype that its output does not follow, and gives a list item
// whose characters are formatted two style attributes (a parser keeps the
// first and loses the paragraph's margins). The export here mends both.

#include <QString>

class QTextDocument;

namespace rtf {

QString toHtml(const QTextDocument &document);

// Qt's HTML (QTextDocument or QTextDocumentFragment toHtml()) mended: an
// HTML5 doctype; in every start tag the style attributes joined into one,
// other repeated attributes dropped after the first, width and height
// attributes given whole numbers, a paragraph's or cell's align attribute
// turned into its style's text-align, and an empty alt text for pictures.
QString mendHtml(const QString &qtHtml);

} // namespace rtf

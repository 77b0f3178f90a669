#pragma once
// A document as plain text, in the shape a word processor's plain-text export
// has: one line per paragraph, each table cell's paragraphs on lines of their
// own, list items after their indented label ("    1. ", "    • ").

#include <QString>

class QTextBlock;
class QTextDocument;

namespace rtf {

QString toPlainText(const QTextDocument &document);

// The label of a list item as the export writes it, indent included; empty
// for a block outside a list.
QString listLabel(const QTextBlock &block);

} // namespace rtf

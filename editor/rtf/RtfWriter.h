#pragma once
// Writes a QTextDocument (or the selection of a cursor) as RTF in the dialect
// a Windows rich-edit control reads: \ansicpg1250, font and colour tables,
// \'xx for CP1250 characters and \uN? for the rest, lines ended by CR LF.
// A whole document also states its page (A4 with the margins it is printed
// with) and widow control; a selection, pasted into someone else's page,
// does not.

#include <QByteArray>

class QTextDocument;
class QTextCursor;

namespace rtf {

QByteArray writeRtf(const QTextDocument &document);
QByteArray writeRtf(const QTextCursor &selection);

} // namespace rtf

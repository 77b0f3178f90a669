#pragma once
// The document as OpenDocument text (.odt), the office format many
// recipients ask for, through Qt's own writer: text, character and
// paragraph formats, tab stops, lists, tables and pictures travel; what
// that writer does not know (tab leaders, the page set-up) does not.

#include <QString>

class QTextDocument;

namespace odt {

// True when the file name asks for OpenDocument text (".odt", any case).
bool IsOdtFileName(const QString &fileName);

// Writes the document to the file, replacing it only once the new file is
// complete. Throws RichEditError with a Polish message when it cannot.
void WriteOdt(const QTextDocument &document, const QString &fileName);

} // namespace odt

#pragma once
// The editor's whole content as a rich-text text (RTF, every line ended by
// CR LF, the last one too) and back.

#include <QByteArray>

class RichEdit;

// The RTF of the editor's whole content, normalised into CR LF lines.
QByteArray EditorToRtf(const RichEdit &editor);

// Replaces the editor's content with the text: RTF first, plain text when it
// is not RTF. A NUL byte ends the text. Throws RichEditError when the bytes
// can be read neither way.
void RtfToEditor(const QByteArray &text, RichEdit &editor);

// Splits bytes into lines (CR, LF or CR LF end a line; a NUL ends the text)
// and joins them with CR LF after every line, the last one too.
QByteArray normaliseLines(const QByteArray &text);

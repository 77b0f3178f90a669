#pragma once
// Code page 1250, in which the shared database keeps its texts, the older
// clients write their text files and rich-edit controls write RTF \'xx
// escapes. The one table of it: the store and the RTF reader and writer all
// use this one. Built once from Qt's (ICU's) converter for "windows-1250".

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace cp1250 {

// Whether Qt's converter knows the code page. Without it (a Qt built without
// ICU) every byte above 0x7F decodes to U+FFFD and no character above 0x7F
// has a byte: the store refuses to go on then.
bool available();

// The character of a byte. Every byte has one: the five the code page leaves
// undefined (81 83 88 90 98) decode to the C1 controls of the same value.
QChar toChar(uchar byte);
// The byte of a character; 0 when the code page has none (and for NUL).
uchar toByte(char16_t c);

QString decode(QByteArrayView bytes);
// *ok (when given) becomes false when some character has no byte; each such
// character (a surrogate pair is one) comes out as 0x1A.
QByteArray encode(QStringView text, bool *ok = nullptr);
// The first character (a whole code point) with no byte; 0 when there is none.
char32_t firstUnencodable(QStringView text);

} // namespace cp1250

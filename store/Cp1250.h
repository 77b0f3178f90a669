#pragma once
// Texts live as QString in memory and as CP1250 bytes at every boundary: the
// database's text columns, plain-text files and RTF \'xx escapes. The code
// page itself is core/Cp1250.h; here is what the store adds: a Qt that cannot
// convert it, or a character it cannot hold where the bytes are stored, is
// a StoreError instead of wrong bytes.

#include <QByteArray>
#include <QString>

// Every byte value 0..255 decodes to one character and encodes back to the
// same byte.
QString fromCp1250(const QByteArray &bytes);

// *ok (when given) becomes false when some character has no CP1250 byte;
// such characters come out as 0x1A. Use toCp1250Strict where the bytes are
// stored.
QByteArray toCp1250(const QString &text, bool *ok = nullptr);

// Throws StoreError naming the first character that CP1250 cannot hold,
// e.g. „☃” (U+2603).
QByteArray toCp1250Strict(const QString &text);

// True when every character of text has a CP1250 byte.
bool isCp1250Encodable(const QString &text);

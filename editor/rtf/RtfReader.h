#pragma once
// Reads RTF into a QTextDocument through a QTextCursor: the same code fills
// an editor, a scratch document, or appends at the end of a document.

#include <QByteArray>
#include <QString>
#include <QStringList>

class QTextCursor;

namespace rtf {

struct ReadResult {
    bool ok = true;       // false: the input had an error (what could be read was still inserted)
    QString error;        // why, with the byte position where it was found
    qint64 errorPos = -1;
    QStringList warnings; // well-formed input the reader left out on purpose, with positions
};

// True when the bytes start (after blanks) with "{\rtf".
bool looksLikeRtf(const QByteArray &data);

// Inserts the RTF document at the cursor's position, inside one edit block.
// Bad input never crashes or hangs: the result says what went wrong.
ReadResult readRtf(const QByteArray &data, QTextCursor &cursor);

// Inserts plain text in code page 1250 (the fallback for bytes that are not RTF).
void readPlainCp1250(const QByteArray &data, QTextCursor &cursor);

} // namespace rtf

#pragma once
// Reads RTF into a QTextDocument through a QTextCursor: the same code fills
// an editor, a scratch document, or appends at the end of a document.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class QTextCursor;

namespace rtf {

struct ReadResult {
    bool ok = true;       // false: the input had an error (what could be read was still inserted)
    QString error;        // why, with the byte position where it was found
    qint64 errorPos = -1;
    QStringList warnings; // well-formed input the reader left out on purpose, with positions
};

struct ReadOptions {
    // false: pictures are left out unread (no byte of them is kept or
    // decoded), for readers that want the text alone.
    bool pictures = true;
};

// True when the bytes start (after blanks) with "{\rtf".
bool looksLikeRtf(const QByteArray &data);

// Inserts the RTF document at the cursor's position, inside one edit block.
// Bad input never crashes or hangs: the result says what went wrong.
// Pictures count against the target document's picture budget
// (RtfPicture.h).
ReadResult readRtf(const QByteArray &data, QTextCursor &cursor, const ReadOptions &options = {});

// Inserts plain text in code page 1250 (the fallback for bytes that are not
// RTF), up to a NUL byte if there is one.
void readPlainCp1250(const QByteArray &data, QTextCursor &cursor);

// The text of bytes that are a UTF-8 text file: they start with a UTF-8
// byte-order mark (not part of the text), or they decode as UTF-8 without
// error and hold a non-ASCII character. Otherwise nothing: plain ASCII reads
// the same as CP1250, and CP1250 with Polish letters practically never
// decodes as UTF-8.
std::optional<QString> decodeUtf8Text(const QByteArray &data);

// Inserts text read from a file, inside one edit block. CR LF, a lone CR and
// a lone LF each end a paragraph; characters the document keeps for its own
// structure cannot come from a file and become U+FFFD.
void insertPlainText(QString text, QTextCursor &cursor);

} // namespace rtf

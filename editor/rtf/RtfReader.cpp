/*
 * Entry points that read bytes into a document through a cursor: a check for RTF, RTF reading
 * handed to a Builder, and two plain-text paths that both end in insertPlainText. A null cursor
 * makes each function stop at once; readRtf also reports it as an error result at position 0.
 */
#include "editor/rtf/RtfReader.h"

#include "core/Cp1250.h"
#include "editor/rtf/RtfBuilder.h"

#include <QStringDecoder>
#include <QTextCursor>

#include <algorithm>

namespace rtf {

namespace {
// Some editors put a UTF-8 byte-order mark before the RTF.
constexpr QByteArrayView Utf8Bom("\xEF\xBB\xBF");
}

bool looksLikeRtf(const QByteArray &data)
{
    // Skips a UTF-8 mark, then blanks; e.g. mark plus two spaces before "{\rtf1" starts the test
    // at i = 5.
    qsizetype i = data.startsWith(Utf8Bom) ? Utf8Bom.size() : 0;
    while (i < data.size() && (data.at(i) == ' ' || data.at(i) == '\t' || data.at(i) == '\r'
                               || data.at(i) == '\n'))
        ++i;
    // When i reaches the end, the slice is empty and fails the test, so empty or all-blank input
    // is not RTF.
    return QByteArrayView(data).sliced(i).startsWith("{\\rtf");
}

ReadResult readRtf(const QByteArray &data, QTextCursor &cursor, const ReadOptions &options)
{
    if (cursor.isNull()) {
        ReadResult result;
        result.ok = false;
        result.error = QStringLiteral("no document to read into");
        result.errorPos = 0;
        return result;
    }
    Builder builder(cursor, options);
    // Only the mark is cut here; leading blanks that looksLikeRtf allowed reach the builder as
    // they are.
    return builder.read(data.startsWith(Utf8Bom) ? data.sliced(Utf8Bom.size()) : data);
}

void readPlainCp1250(const QByteArray &data, QTextCursor &cursor)
{
    if (cursor.isNull())
        return;
    QByteArrayView bytes(data);
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes = bytes.first(nul); // the text ends at a NUL, as a C string does
    insertPlainText(cp1250::decode(bytes), cursor);
}

std::optional<QString> decodeUtf8Text(const QByteArray &data)
{
    const bool marked = data.startsWith(Utf8Bom);
    // Empty input without a mark also gives nothing, since all_of holds on an empty range.
    if (!marked && std::all_of(data.begin(), data.end(), [](char c) { return uchar(c) < 0x80; }))
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8); // drops a leading byte-order mark
    QString text = decoder.decode(data);
    // With a mark, the text is kept even when decoding hit errors, and a file of the mark alone
    // reads as empty text.
    if (!marked && (text.isEmpty() || decoder.hasError()))
        return std::nullopt;
    return text;
}

void insertPlainText(QString text, QTextCursor &cursor)
{
    if (cursor.isNull())
        return;
    // CR LF must become LF before lone CRs do; in the other order "a\r\nb" would give two
    // paragraph ends instead of one.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    for (QChar &c : text) {
        const char16_t u = c.unicode();
        if (u == 0xFDD0 || u == 0xFDD1 || u == 0xFFFC || u == 0x2029)
            c = QChar(QChar::ReplacementCharacter);
    }
    // The edit block makes the whole insertion one undo step.
    cursor.beginEditBlock();
    cursor.insertText(text);
    cursor.endEditBlock();
}

} // namespace rtf

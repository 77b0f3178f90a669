/*
 * Builds one table of the code page on first use, decoding each upper-half byte by itself through
 * Qt's windows-1250 decoder, and serves every conversion from that table. chars gives a character
 * for each of the 256 bytes; bytes maps back only the characters that a single byte produced.
 * decode, encode and firstUnencodable walk their input one byte or one UTF-16 unit at a time over
 * it.
 */
#include "core/Cp1250.h"

#include <QHash>
#include <QStringDecoder>

#include <array>

namespace cp1250 {

namespace {

constexpr char Substitute = '\x1A'; // what an encoder gives for a character without a byte

struct Table {
    bool available = false;
    std::array<QChar, 256> chars{};
    QHash<char16_t, uchar> bytes; // the upper half only: below 0x80 a byte is its character
};

// Qt reaches the code page through ICU only by name.
const Table &table()
{
    // A function-local static: built on the first call from any thread, then only read.
    static const Table t = [] {
        Table t;
        QStringDecoder decoder("windows-1250", QStringConverter::Flag::Stateless);
        t.available = decoder.isValid();
        for (int b = 0; b < 256; ++b) {
            if (b < 0x80) {
                t.chars[b] = QChar(b);
                continue;
            }
            const char byte = char(b);
            const QString s = t.available ? decoder.decode(QByteArrayView(&byte, 1)) : QString();
            // Each byte is decoded by itself; the reset keeps one byte's leftovers from reaching
            // the next.
            decoder.resetState();
            // A byte that decodes to anything but exactly one character, or to nothing when the
            // converter is missing, keeps U+FFFD and gets no entry back in bytes.
            const bool single = s.size() == 1 && s.at(0) != QChar::ReplacementCharacter;
            t.chars[b] = single ? s.at(0) : QChar(QChar::ReplacementCharacter);
            if (single)
                t.bytes.insert(s.at(0).unicode(), uchar(b));
        }
        return t;
    }();
    return t;
}

} // namespace

bool available() { return table().available; }

QChar toChar(uchar byte) { return table().chars[byte]; }

uchar toByte(char16_t c)
{
    if (c < 0x80)
        return uchar(c);
    return table().bytes.value(c, 0);
}

QString decode(QByteArrayView bytes)
{
    const Table &t = table();
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char b : bytes)
        *out++ = t.chars[uchar(b)];
    return text;
}

QByteArray encode(QStringView text, bool *ok)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    bool all = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        const uchar b = toByte(c);
        // A zero from toByte means no byte, except for NUL, whose byte is 0. For example, "A"
        // followed by U+1F600 gives 0x41 0x1A and sets *ok to false.
        if (b || c == 0) {
            bytes.append(char(b));
            continue;
        }
        all = false;
        bytes.append(Substitute);
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i; // one character, one substitute
    }
    if (ok)
        *ok = all;
    return bytes;
}

char32_t firstUnencodable(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (toByte(c) || c == 0)
            continue;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            return QChar::surrogateToUcs4(c, text.at(i + 1).unicode());
        return c;
    }
    return 0;
}

} // namespace cp1250

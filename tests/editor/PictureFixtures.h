#pragma once
// Pictures for the tests of the picture bounds: a PNG of any size that is
// small on disk (black pixels, whose rows compress to almost nothing; a
// 5600×5600 picture takes about 90 KB yet decodes to 125 MB), and the RTF
// that holds such pictures. Link ZLIB::ZLIB.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>

#include <zlib.h>

namespace picturefixtures {

namespace detail {

inline QByteArray bigEndian(quint32 value)
{
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = char((value >> (24 - 8 * i)) & 0xFF);
    return out;
}

inline QByteArray chunk(const char *type, const QByteArray &data)
{
    const QByteArray body = QByteArray(type, 4) + data;
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size())));
    return bigEndian(quint32(data.size())) + body + bigEndian(crc);
}

// The zlib stream of height rows of black RGB pixels (a filter byte and
// 3 × width zeros each), made once for each size.
inline QByteArray blackRows(int width, int height)
{
    static QHash<QPair<int, int>, QByteArray> made;
    const auto key = qMakePair(width, height);
    if (const auto it = made.constFind(key); it != made.constEnd())
        return *it;
    const QByteArray row(1 + 3 * qsizetype(width), '\0');
    z_stream z{};
    deflateInit(&z, 9);
    QByteArray out;
    QByteArray buffer(1 << 16, '\0');
    for (int y = 0; y < height; ++y) {
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(row.constData()));
        z.avail_in = uInt(row.size());
        const int flush = y == height - 1 ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = reinterpret_cast<Bytef *>(buffer.data());
            z.avail_out = uInt(buffer.size());
            deflate(&z, flush);
            out.append(buffer.constData(), buffer.size() - qsizetype(z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    made.insert(key, out);
    return out;
}

} // namespace detail

// A width × height PNG of black pixels; serial makes pictures of one size
// differ in their bytes (a text chunk), so each is a picture of its own.
inline QByteArray BlackPng(int width, int height, int serial = 0)
{
    QByteArray header = detail::bigEndian(quint32(width)) + detail::bigEndian(quint32(height));
    header += QByteArray("\x08\x02\x00\x00\x00", 5); // 8 bits, RGB
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + detail::chunk("IHDR", header)
           + detail::chunk("tEXt", "Comment" + QByteArray(1, '\0') + QByteArray::number(serial))
           + detail::chunk("IDAT", detail::blackRows(width, height)) + detail::chunk("IEND", {});
}

// The RTF group of a PNG picture, its size in pixels given as RTF does.
inline QByteArray PictGroup(const QByteArray &png, int width, int height)
{
    return "{\\pict\\pngblip\\picw" + QByteArray::number(width) + "\\pich" + QByteArray::number(height) + " "
           + png.toHex() + "}";
}

// A snippet: a paragraph of text, then the pictures (each its own), then
// another paragraph.
inline QByteArray RtfWithPictures(const QList<QByteArray> &pictGroups)
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\pard Przed obrazami\\par ";
    for (const QByteArray &group : pictGroups)
        rtf += group;
    return rtf + "\\par Po obrazach\\par}";
}

// count distinct black pictures of one size.
inline QByteArray RtfWithBlackPictures(int width, int height, int count)
{
    QList<QByteArray> groups;
    for (int i = 0; i < count; ++i)
        groups << PictGroup(BlackPng(width, height, i), width, height);
    return RtfWithPictures(groups);
}

} // namespace picturefixtures

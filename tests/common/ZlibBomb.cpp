#include "tests/common/ZlibBomb.h"

#include <zlib.h>

QByteArray ZlibBomb(int megabytes)
{
    const QByteArray zeros(1 << 20, '\0');
    z_stream z{};
    deflateInit(&z, 9);
    QByteArray head(64 * 1024, '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.constData()));
    z.avail_in = uInt(zeros.size());
    z.next_out = reinterpret_cast<Bytef *>(head.data());
    z.avail_out = uInt(head.size());
    // A full flush ends byte-aligned and forgets the window, so the block
    // may stand any number of times in a row.
    deflate(&z, Z_FULL_FLUSH);
    head.truncate(head.size() - z.avail_out);
    deflateEnd(&z);

    const QByteArray header = head.left(2);
    const QByteArray block = head.mid(2);
    QByteArray out = header;
    out.reserve(2 + block.size() * megabytes + 6);
    for (int i = 0; i < megabytes; ++i)
        out += block;
    out += QByteArray("\x03\x00", 2); // a last, empty block with fixed codes
    // Adler-32 of n zeros: a stays 1, b is n modulo 65521.
    const quint32 b = quint32((qint64(megabytes) << 20) % 65521);
    const quint32 adler = (b << 16) | 1u;
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char((adler >> shift) & 0xFF);
    return out;
}

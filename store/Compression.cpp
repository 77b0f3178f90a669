/*
 * Turns stored contents into their zlib blob form and back, and shifts runs of non-delimiters off
 * the first five 1024-byte boundaries of a text. DeflateStream and InflateStream feed zlib slices
 * of at most MaxSlice bytes, since zlib counts in uInt. Both end their z_stream on every exit,
 * exceptions included, and assign to their argument only after success, so a failure leaves it
 * unchanged. Inflating stops before its output would pass the ceiling, so memory use stays within
 * it.
 */
#include "store/Compression.h"

#include "store/ConnectionSettings.h"
#include "store/Failure.h"
#include "store/StoreLimits.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <new>

namespace {

constexpr int CompressionLevel = 1;   // the fastest; every stored blob is made so
constexpr int InflatePiece = 4096;    // output is collected in pieces of this size
// zlib counts in uInt; longer inputs are fed in slices of this size.
constexpr qsizetype MaxSlice = std::numeric_limits<uInt>::max() / 2;

[[noreturn]] void ThrowZlib(const QString &what, const z_stream &z, int rc)
{
    // zlib's own message is preferred; without one the return code is shown as a number.
    const QString detail = z.msg ? QString::fromLatin1(z.msg) : QString::number(rc);
    throw StoreError(QStringLiteral("%1 (zlib: %2).").arg(what, detail));
}

} // namespace

void DeflateStream(QByteArray &stream)
{
    if (stream.isEmpty())
        return;
    z_stream z{};
    if (deflateInit(&z, CompressionLevel) != Z_OK)
        ThrowZlib(QStringLiteral("Nie mogę rozpocząć kompresji danych"), z, Z_MEM_ERROR);

    QByteArray out;
    try {
        // The first buffer fits the deflate bound of one slice at most; later growth happens
        // inside the loop.
        out.resize(qsizetype(deflateBound(&z, uLong(std::min(stream.size(), MaxSlice)))));
        qsizetype inPos = 0;
        qsizetype outPos = 0;
        int rc = Z_OK;
        while (rc != Z_STREAM_END) {
            const qsizetype inSlice = std::min(stream.size() - inPos, MaxSlice);
            // Only the call that has the input's final slice asks for Z_FINISH; earlier slices go
            // with Z_NO_FLUSH.
            const bool last = inPos + inSlice == stream.size();
            // At least 64 KiB of free space is kept before each call: with 30 KiB free in a 100
            // KiB buffer it grows by max(64 KiB, 50 KiB) = 64 KiB.
            if (out.size() - outPos < 64 * 1024)
                out.resize(out.size() + std::max<qsizetype>(64 * 1024, out.size() / 2));
            z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(stream.constData() + inPos));
            z.avail_in = uInt(inSlice);
            z.next_out = reinterpret_cast<Bytef *>(out.data() + outPos);
            z.avail_out = uInt(std::min(out.size() - outPos, MaxSlice));
            const uInt inBefore = z.avail_in;
            const uInt outBefore = z.avail_out;
            rc = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            // Z_BUF_ERROR only means no progress this round, so the loop goes on rather than
            // failing.
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
                ThrowZlib(QStringLiteral("Błąd kompresji danych"), z, rc);
            // Positions advance by what zlib actually consumed and produced, measured against the
            // counts handed to it.
            inPos += inBefore - z.avail_in;
            outPos += outBefore - z.avail_out;
        }
        out.truncate(outPos);
    } catch (...) {
        deflateEnd(&z);
        throw;
    }
    deflateEnd(&z);
    stream = out;
}

StoreError BlobTooLargeError(qint64 ceiling)
{
    return StoreError(QStringLiteral("Zawartość przekracza dopuszczalne %1 MB (ustawienie „%2”).")
                          .arg(QString::number(double(ceiling) / (1024 * 1024), 'g', 4),
                               QLatin1String(ConnectionSettingsKeys::BlobLimit)));
}

void InflateStream(QByteArray &stream, qint64 ceiling)
{
    if (stream.isEmpty())
        return;
    // A negative ceiling means the configured one.
    if (ceiling < 0)
        ceiling = CurrentStoreLimits().blobCeilingBytes;
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        ThrowZlib(QStringLiteral("Nie mogę rozpocząć dekompresji danych"), z, Z_MEM_ERROR);

    QByteArray out;
    try {
        char piece[InflatePiece];
        qsizetype inPos = 0;
        int rc = Z_OK;
        while (rc != Z_STREAM_END) {
            const qsizetype inSlice = std::min(stream.size() - inPos, MaxSlice);
            z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(stream.constData() + inPos));
            z.avail_in = uInt(inSlice);
            z.next_out = reinterpret_cast<Bytef *>(piece);
            z.avail_out = InflatePiece;
            rc = inflate(&z, Z_NO_FLUSH);
            // Input zlib did not take is offered again on the next round.
            inPos += inSlice - z.avail_in;
            const qsizetype produced = InflatePiece - z.avail_out;
            if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR || rc == Z_MEM_ERROR || rc == Z_STREAM_ERROR)
                ThrowZlib(QStringLiteral("Uszkodzone dane skompresowane"), z, rc);
            // No progress with all input used: the stream was cut short.
            if (rc == Z_BUF_ERROR || (produced == 0 && inPos == stream.size() && rc != Z_STREAM_END))
                throw StoreError(QStringLiteral("Uszkodzone dane skompresowane: dane są niepełne."));
            // Checked before appending, so out never holds more than ceiling bytes.
            if (out.size() + produced > ceiling)
                throw BlobTooLargeError(ceiling);
            // Grow by doubling, but never past the ceiling.
            if (out.size() + produced > out.capacity())
                out.reserve(std::min<qint64>(ceiling, std::max<qint64>(out.size() + produced, 2 * out.capacity())));
            out.append(piece, produced);
        }
    } catch (const std::bad_alloc &) {
        inflateEnd(&z);
        // Running out of memory is reported as a StoreError like the other failures.
        throw StoreError(QStringLiteral("Za mało pamięci na rozpakowanie danych."));
    } catch (...) {
        inflateEnd(&z);
        throw;
    }
    // Bytes after the end of the zlib stream are not part of the content.
    inflateEnd(&z);
    stream = out;
}

bool IsBoundaryDelimiter(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    // Codes up to 32 cover every control character and the space.
    if (u <= 32)
        return true;
    switch (u) {
    case '(': case ')': case '*': case ',': case ';': case '<': case '>':
    case '[': case ']': case '^': case '`': case '{': case '}':
        return true;
    default:
        return false;
    }
}

QByteArray AdjustChunkBoundaries(const QByteArray &text)
{
    if (text.contains("\\pict") || text.contains("\\object"))
        return text;
    QByteArray result = text;
    // at(p) reads the 1-based position p.
    const auto at = [&result](qsizetype p) { return result.at(p - 1); };
    // At most five boundaries are checked, each only while the text is longer than it; positions
    // are read from result, so earlier insertions count.
    for (qsizetype i = 1; i <= 5 && result.size() > i * 1024; ++i) {
        const qsizetype b = i * 1024;
        if (IsBoundaryDelimiter(at(b)))
            continue;
        const qsizetype floor = (i - 1) * 1024;
        qsizetype j = b;
        while (j > floor && !IsBoundaryDelimiter(at(j)))
            --j;
        // With a delimiter at 1020 and none after it up to 1024, four code-29 bytes go in after
        // it, and the run that began at 1021 begins at 1025. Without a delimiter in range, nothing
        // is inserted.
        if (j > 1 && IsBoundaryDelimiter(at(j)))
            result.insert(j, QByteArray(b - j, char(29)));
    }
    return result;
}

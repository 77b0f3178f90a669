#pragma once
// The blob form of stored contents: a bare zlib stream (RFC 1950) made at
// level 1, no length prefix or other framing.

#include "store/Failure.h"

#include <QByteArray>

// Replaces stream by its blob form; an empty stream stays empty.
void DeflateStream(QByteArray &stream);

// Replaces a blob form by the bytes it holds; an empty stream stays empty.
// Bad or truncated data throws StoreError and leaves stream unchanged, and so
// does a content that would unpack to more than ceiling bytes: unpacking
// stops there, so a blob made to unpack to gigabytes costs no more memory
// than the ceiling. By default the ceiling is CurrentStoreLimits()'s.
void InflateStream(QByteArray &stream, qint64 ceiling = -1);

// The failure of a content over the ceiling, in Polish.
StoreError BlobTooLargeError(qint64 ceiling);

// Moves a run of non-delimiters (such as an RTF control word) that straddles
// one of the first five multiples of 1024 so that it begins right after the
// multiple, by inserting characters of code 29 before it. Texts holding
// "\pict" or "\object" come back unchanged.
QByteArray AdjustChunkBoundaries(const QByteArray &text);

// True for the 46 boundary delimiters: codes 0..32 and ( ) * , ; < > [ ] ^ ` { }
bool IsBoundaryDelimiter(char c);

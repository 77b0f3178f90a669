#pragma once
// A valid zlib stream (RFC 1950) that unpacks to many megabytes of zeros,
// made in milliseconds: one fully flushed deflate block for a megabyte is
// repeated, then the stream is closed with the right check value.

#include <QByteArray>

QByteArray ZlibBomb(int megabytes);

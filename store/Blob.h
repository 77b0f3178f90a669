#pragma once
// Contents kept in blob columns: bytes go in compressed (a bare zlib stream,
// level 1) and come out inflated. An empty content is stored as NULL.

#include "store/FbQuery.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

// The parameter becomes a blob holding text compressed; an empty text binds
// no value (NULL is stored).
void BindCompressedText(const QByteArray &text, Param &param);
// The whole file, compressed. A file that cannot be read throws StoreError.
void BindCompressedFile(const QString &fileName, Param &param);
// The bytes as they are, uncompressed; empty binds no value.
void BindRawText(const QByteArray &text, Param &param);
// A text blob after the chunk-boundary adjustment, uncompressed; empty binds
// no value.
void BindMemoText(const QByteArray &text, Param &param);

// Writes the inflated content of a blob field to stream; a NULL field writes
// nothing. A blob that is not a zlib stream throws StoreError and writes
// nothing.
void FieldToStream(const Field &field, QIODevice &stream);
// The inflated content; empty for NULL.
QByteArray FieldToText(const Field &field);
// Creates (or replaces) the file with the inflated content, private (0600),
// written completely before it takes the file's name; what stands at the
// name must be missing or a regular file of the user's (a link, FIFO or
// device is refused, never followed or waited on). Throws StoreError when
// the file cannot be written or the blob is bad; the file is then left as it
// was.
void FieldToFile(const Field &field, const QString &fileName);

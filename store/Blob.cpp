#include "store/Blob.h"

#include "core/PrivateFiles.h"
#include "store/Compression.h"
#include "store/Failure.h"

#include <QFile>

void BindCompressedText(const QByteArray &text, Param &param)
{
    QByteArray stream = text;
    DeflateStream(stream);
    param.setBlob(stream);
}

void BindCompressedFile(const QString &fileName, Param &param)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw StoreError(QStringLiteral("Nie mogę otworzyć pliku „%1”: %2").arg(fileName, file.errorString()));
    QByteArray stream = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw StoreError(QStringLiteral("Nie mogę odczytać pliku „%1”: %2").arg(fileName, file.errorString()));
    DeflateStream(stream);
    param.setBlob(stream);
}

void BindRawText(const QByteArray &text, Param &param)
{
    param.setBlob(text);
}

void BindMemoText(const QByteArray &text, Param &param)
{
    param.setBlob(text.isEmpty() ? text : AdjustChunkBoundaries(text), ParamType::Memo);
}

void FieldToStream(const Field &field, QIODevice &stream)
{
    if (field.isNull())
        return;
    QByteArray bytes = field.bytes();
    InflateStream(bytes); // throws before anything is written
    if (stream.write(bytes) != bytes.size())
        throw StoreError(QStringLiteral("Błąd zapisu: %1").arg(stream.errorString()));
}

QByteArray FieldToText(const Field &field)
{
    if (field.isNull())
        return {};
    QByteArray bytes = field.bytes();
    InflateStream(bytes);
    return bytes;
}

void FieldToFile(const Field &field, const QString &fileName)
{
    // Unpacked before anything is written (a bad blob leaves no file), then
    // written under a temporary name and renamed when complete: a reader
    // never meets half a file, and a failure leaves whatever was there
    // before. A link, FIFO or device at the name is refused, not followed.
    const QByteArray bytes = FieldToText(field);
    const QString failed = privatefiles::WriteFile(fileName, bytes);
    if (!failed.isEmpty())
        throw StoreError(QStringLiteral("Nie mogę zapisać pliku: %1").arg(failed));
}

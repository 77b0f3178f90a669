#include "store/Blob.h"

#include "store/Compression.h"
#include "store/Failure.h"

#include <QFile>
#include <QSaveFile>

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
    // Written under a temporary name and renamed when complete: a reader never
    // meets half a file, and a failure leaves whatever was there before.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw StoreError(QStringLiteral("Nie mogę utworzyć pliku „%1”: %2").arg(fileName, file.errorString()));
    FieldToStream(field, file);
    if (!file.commit())
        throw StoreError(QStringLiteral("Błąd zapisu pliku „%1”: %2").arg(fileName, file.errorString()));
}

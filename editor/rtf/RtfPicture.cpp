#include "editor/rtf/RtfPicture.h"

#include "core/Units.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImageReader>

namespace rtf {

namespace {

constexpr qint64 MaxImagePixels = 50'000'000; // a bigger picture is left out

// Named by content: the same picture read twice is one resource.
QString resourceName(const QByteArray &data)
{
    const QByteArray hash = QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex();
    return QStringLiteral("rtfimage://%1").arg(QString::fromLatin1(hash.left(24)));
}

} // namespace

void PictureReader::word(Kw kw, const Token &token)
{
    const int value = token.hasParam ? token.param : 0;
    switch (kw) {
    case Kw::PngBlip: m_picture.kind = 1; break;
    case Kw::JpegBlip: m_picture.kind = 2; break;
    case Kw::OtherBlip: m_picture.kind = 3; break;
    case Kw::PicWidth: m_picture.width = qBound(0, value, 0xFFFF); break;
    case Kw::PicHeight: m_picture.height = qBound(0, value, 0xFFFF); break;
    case Kw::PicWidthGoal: m_picture.widthGoal = qBound(0, value, 0xFFFFF); break;
    case Kw::PicHeightGoal: m_picture.heightGoal = qBound(0, value, 0xFFFFF); break;
    case Kw::PicScaleX: m_picture.scaleX = qBound(1, value, 1000); break;
    case Kw::PicScaleY: m_picture.scaleY = qBound(1, value, 1000); break;
    default: break;
    }
}

std::optional<PictureReader::Image> PictureReader::finish()
{
    Picture picture = std::move(m_picture);
    m_picture = Picture();
    if (picture.kind != 1 && picture.kind != 2)
        return std::nullopt; // metafiles and device bitmaps are not shown
    QByteArray data = picture.binary.isEmpty() ? QByteArray::fromHex(picture.hex) : picture.binary;
    QBuffer buffer(&data);
    QImageReader reader(&buffer, picture.kind == 1 ? "png" : "jpeg");
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > MaxImagePixels)
        return std::nullopt;
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    double width = image.width(), height = image.height();
    if (picture.widthGoal > 0 && picture.heightGoal > 0) {
        width = toPixels(units::Twips(picture.widthGoal)).value() * picture.scaleX / 100.0;
        height = toPixels(units::Twips(picture.heightGoal)).value() * picture.scaleY / 100.0;
    }
    return Image{image, resourceName(data), width, height};
}

} // namespace rtf

/*
 * Turns {\pict} groups into images for a QTextDocument while keeping decoded pictures within a
 * per-document budget. PictureReader collects the kind and size words and the hex or \bin data.
 * finish() reads only the image header to learn the size, then either reuses a resource the
 * document already holds, decodes the picture and charges the budget, or calls placeholder(),
 * which draws a labelled frame and keeps the picture's bytes with it. PictureBudget is a direct
 * child of the document, so all readers into one document share its totals.
 */
#include "editor/rtf/RtfPicture.h"

#include "core/Units.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

#include <algorithm>

namespace rtf {

namespace {

// Named by content: the same picture read twice is one resource.
QString resourceName(const QByteArray &data)
{
    const QByteArray hash = QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex();
    // The SHA-1 is cut to 24 hex digits (96 bits), so identical data always gives the same
    // resource name.
    return QStringLiteral("rtfimage://%1").arg(QString::fromLatin1(hash.left(24)));
}

// The memory a decoded picture of that size and format takes.
qint64 decodedBytes(QSize size, QImage::Format format)
{
    const int bits = format == QImage::Format_Invalid ? 32 : std::max(1, int(QImage::toPixelFormat(format).bitsPerPixel()));
    // Each row is padded to whole 32-bit words. For example, 100 pixels at 24 bits: (2400 + 31) /
    // 32 × 4 = 300 bytes per line.
    const qint64 bytesPerLine = (qint64(size.width()) * bits + 31) / 32 * 4;
    return bytesPerLine * size.height();
}

bool haveFonts() { return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr; }

// The size of a frame with the text in it.
QSize frameSize(const QString &text)
{
    // Without fonts the text cannot be measured, so a fixed size is used.
    if (!haveFonts())
        return QSize(220, 30);
    const QFontMetrics metrics{QFont()};
    return QSize(metrics.horizontalAdvance(text) + 16, metrics.height() + 10);
}

// A light frame with the text in it. Text needs fonts, which only a GUI
// application has; without one the frame is empty.
QImage frameWith(const QString &text)
{
    QImage image(frameSize(text), QImage::Format_RGB32);
    image.fill(QColor(244, 244, 244));
    QPainter painter(&image);
    painter.setPen(QColor(140, 140, 140));
    painter.drawRect(image.rect().adjusted(0, 0, -1, -1));
    if (haveFonts()) {
        painter.setFont(QFont());
        painter.setPen(QColor(60, 60, 60));
        painter.drawText(image.rect(), Qt::AlignCenter, text);
    }
    return image;
}

} // namespace

// ---- the budget ----

PictureBudget::PictureBudget(QTextDocument &document) : QObject(&document), m_document(document)
{
    setObjectName(QStringLiteral("rtf picture budget"));
}

PictureBudget &PictureBudget::of(QTextDocument &document)
{
    // An empty name matches any name, and only direct children are searched.
    auto *budget = document.findChild<PictureBudget *>(QString(), Qt::FindDirectChildrenOnly);
    if (!budget)
        budget = new PictureBudget(document);
    // This runs on every lookup, so a document cleared since its last read starts again from an
    // empty budget.
    budget->forgetWhenCleared();
    return *budget;
}

void PictureBudget::forgetWhenCleared()
{
    // The first counted resource stands for all of them: once the document no longer has it, the
    // document is taken as cleared.
    if (m_first.isEmpty() || !m_document.resource(QTextDocument::ImageResource, QUrl(m_first)).isNull())
        return;
    m_used = 0;
    m_frames = 0;
    m_names.clear();
    m_first.clear();
}

bool PictureBudget::holds(const QString &name) const { return m_names.contains(name); }

void PictureBudget::take(const QString &name, qint64 bytes)
{
    m_used += bytes;
    m_names.insert(name);
    if (m_first.isEmpty())
        m_first = name;
}

bool PictureBudget::takeFrame(const QString &name)
{
    if (m_frames >= MaxSizedFrames)
        return false;
    ++m_frames;
    // A frame costs no picture bytes but is recorded by name, so holds() lets a later frame of the
    // same size be reused.
    take(name, 0);
    return true;
}

// ---- the original kept with a frame ----

void setOriginalPicture(QTextImageFormat &format, const OriginalPicture &original)
{
    format.setProperty(OriginalPictureData, original.data);
    format.setProperty(OriginalPictureInfo,
                       QVariant::fromValue(QList<int>{original.jpeg ? 1 : 0, original.size.width(),
                                                      original.size.height(), original.widthGoal,
                                                      original.heightGoal}));
}

std::optional<OriginalPicture> originalPicture(const QTextImageFormat &format)
{
    if (!format.hasProperty(OriginalPictureData))
        return std::nullopt;
    const QList<int> info = format.property(OriginalPictureInfo).value<QList<int>>();
    // The info list must have exactly the five values that setOriginalPicture writes, or no
    // original is returned.
    if (info.size() != 5)
        return std::nullopt;
    return OriginalPicture{format.property(OriginalPictureData).toByteArray(), info.at(0) == 1,
                           QSize(info.at(1), info.at(2)), info.at(3), info.at(4)};
}

QString skippedPictureText(QSize size)
{
    return QStringLiteral("obraz pominięty: %1×%2").arg(size.width()).arg(size.height());
}

// ---- the reader ----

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

std::optional<PictureReader::Image> PictureReader::finish(PictureBudget &budget)
{
    Picture picture = std::move(m_picture);
    // m_picture is emptied here, so nothing from this group carries over into the next {\pict}.
    m_picture = Picture();
    if (picture.kind != 1 && picture.kind != 2)
        return std::nullopt; // metafiles and device bitmaps are not shown
    // \bin bytes take precedence over hex text when both are present; the buffers are cleared at
    // once to free memory early.
    QByteArray data = picture.binary.isEmpty() ? QByteArray::fromHex(picture.hex) : picture.binary;
    picture.hex.clear();
    picture.binary.clear();
    // The header alone: the size is known before anything is decoded.
    QBuffer buffer(&data);
    QImageReader reader(&buffer, picture.kind == 1 ? "png" : "jpeg");
    // Only the header is read here, so a huge picture is sized without being decoded; a header
    // without a valid size yields no image.
    const QSize size = reader.size();
    if (!size.isValid())
        return std::nullopt;
    double width = size.width(), height = size.height();
    if (picture.widthGoal > 0 && picture.heightGoal > 0) {
        // With both goals set, the shown size comes from the twip goals scaled by percent;
        // otherwise the picture's own pixel size is used.
        width = toPixels(units::Twips(picture.widthGoal)).value() * picture.scaleX / 100.0;
        height = toPixels(units::Twips(picture.heightGoal)).value() * picture.scaleY / 100.0;
    }
    const QString name = resourceName(data);
    if (budget.holds(name))
        return Image{QImage(), name, width, height, std::nullopt};
    const qint64 pixels = qint64(size.width()) * size.height();
    const qint64 bytes = decodedBytes(size, reader.imageFormat());
    // The data moves into the placeholder, which keeps the bytes with the frame.
    if (pixels > budget.limits().pixelsEach || !budget.fits(bytes))
        return placeholder(picture, std::move(data), size, budget);
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    // The larger of the estimate and the actual size is charged, so the total never counts less
    // than was decoded.
    budget.take(name, std::max(bytes, qint64(image.sizeInBytes())));
    return Image{image, name, width, height, std::nullopt};
}

// A frame saying what was left out and how large it is, the picture's bytes
// kept with it.
std::optional<PictureReader::Image> PictureReader::placeholder(const Picture &picture, QByteArray data, QSize size,
                                                               PictureBudget &budget)
{
    // The goal as shown, scale included: the writer writes no scale.
    const bool goal = picture.widthGoal > 0 && picture.heightGoal > 0;
    // The goals keep the scale folded in, with 64-bit products. For example, a width goal of 2000
    // at \picscalex50 stores 1000.
    OriginalPicture original{std::move(data), picture.kind == 2, size,
                             goal ? int(qint64(picture.widthGoal) * picture.scaleX / 100) : 0,
                             goal ? int(qint64(picture.heightGoal) * picture.scaleY / 100) : 0};
    QString name = QStringLiteral("rtfplaceholder://%1x%2").arg(size.width()).arg(size.height());
    QString text = skippedPictureText(size);
    bool draw = false;
    if (!budget.holds(name)) {
        // Frames are named by size, so pictures of one size share a frame. Past the frame limit,
        // one frame with no size serves for all, and it is drawn only the first time.
        if (budget.takeFrame(name)) {
            draw = true;
        } else {
            name = QStringLiteral("rtfplaceholder://");
            text = QStringLiteral("obraz pominięty");
            draw = !budget.holds(name);
            budget.take(name, 0);
        }
    }
    // The shown size is the frame's own size, not the picture's goal.
    const QSize shown = frameSize(text);
    return Image{draw ? frameWith(text) : QImage(), name, double(shown.width()), double(shown.height()),
                 std::move(original)};
}

} // namespace rtf

#pragma once
// A picture ({\pict ...}): its kind, size and scale words and its data (hex
// text or \bin bytes). PNG and JPEG pictures are shown; metafiles and device
// bitmaps are not.

#include "editor/rtf/RtfKeywords.h"
#include "editor/rtf/RtfTokenizer.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

namespace rtf {

class PictureReader {
public:
    struct Image {
        QImage image;
        QString name;   // the document resource's name, by content
        double width;   // document pixels
        double height;
    };

    // A {\pict} group begins.
    void start() { m_picture = Picture(); }
    void word(Kw kw, const Token &token);
    void hexText(QByteArrayView bytes) { m_picture.hex.append(bytes.data(), bytes.size()); }
    void binary(QByteArrayView bytes) { m_picture.binary.append(bytes.data(), bytes.size()); }
    // The group ends: the image to show, or nothing.
    std::optional<Image> finish();

private:
    struct Picture {
        int kind = 0; // 0 none, 1 png, 2 jpeg, 3 other
        int width = 0, height = 0, widthGoal = 0, heightGoal = 0;
        int scaleX = 100, scaleY = 100;
        QByteArray hex;
        QByteArray binary;
    };
    Picture m_picture;
};

} // namespace rtf

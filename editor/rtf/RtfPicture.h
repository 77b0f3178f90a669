#pragma once
// A picture ({\pict ...}): its kind, size and scale words and its data (hex
// text or \bin bytes). PNG and JPEG pictures are shown; metafiles and device
// bitmaps are not.
//
// Decoded pictures are bounded per document: each at most MaxPicturePixels,
// all of a document's together at most MaxPictureBytes, counted across every
// read into that document (a composition appends many snippets to one). A
// picture past either bound is never decoded (its size comes from its
// header): a small frame saying "obraz pominięty: 5600×5600" stands in its
// place, and the picture's own bytes go with the frame, so the writer gives
// the picture back unchanged.

#include "editor/rtf/RtfKeywords.h"
#include "editor/rtf/RtfProperties.h"
#include "editor/rtf/RtfTokenizer.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QString>

#include <optional>

class QTextDocument;
class QTextImageFormat;

namespace rtf {

// The most pixels one picture may have to be decoded.
inline constexpr qint64 MaxPicturePixels = 25'000'000;
// The most memory the decoded pictures of one document may take together.
inline constexpr qint64 MaxPictureBytes = 256LL * 1024 * 1024;
// Frames naming their picture's size, per document; past them one frame
// without a size serves, so that thousands of left-out pictures of as many
// sizes cannot fill the memory with frames.
inline constexpr int MaxSizedFrames = 100;

struct PictureLimits {
    qint64 pixelsEach = MaxPicturePixels;
    qint64 bytesTogether = MaxPictureBytes;
};

// What the pictures decoded into one document have taken. Kept with the
// document (a child object), so every read into the same document counts
// against the same total, whoever reads.
class PictureBudget : public QObject {
    Q_OBJECT
public:
    // The document's budget, made at its first use.
    static PictureBudget &of(QTextDocument &document);

    void setLimits(const PictureLimits &limits) { m_limits = limits; }
    const PictureLimits &limits() const { return m_limits; }
    qint64 used() const { return m_used; }

    // Whether the document already holds the resource of that name (read
    // before into it): it is shown again at no cost.
    bool holds(const QString &name) const;
    // Whether a decoded picture of that many bytes still fits.
    bool fits(qint64 bytes) const { return bytes <= m_limits.bytesTogether - m_used; }
    // Counts the bytes of a decoded resource of that name.
    void take(const QString &name, qint64 bytes);
    // Counts a frame of that name; false when no more sized frames may be made.
    bool takeFrame(const QString &name);

private:
    explicit PictureBudget(QTextDocument &document);
    // Qt's documents drop their resources when cleared: so does the budget.
    void forgetWhenCleared();

    QTextDocument &m_document;
    PictureLimits m_limits;
    qint64 m_used = 0;
    int m_frames = 0;
    QSet<QString> m_names;
    QString m_first; // one taken resource, to see whether the document was cleared
};

// The picture's own bytes, kept with a frame shown in its place.
struct OriginalPicture {
    QByteArray data;
    bool jpeg = false;
    QSize size;           // pixels, from its header
    int widthGoal = 0;    // twips as shown (scale included); 0 when the input gave none
    int heightGoal = 0;
};

// Sets and reads the original picture on the frame's image format.
void setOriginalPicture(QTextImageFormat &format, const OriginalPicture &original);
std::optional<OriginalPicture> originalPicture(const QTextImageFormat &format);

// The text a frame shows: "obraz pominięty: 5600×5600".
QString skippedPictureText(QSize size);

class PictureReader {
public:
    struct Image {
        QImage image;   // null when the document already holds the resource
        QString name;   // the document resource's name
        double width;   // document pixels
        double height;
        std::optional<OriginalPicture> original; // a frame in the picture's place
    };

    // skip: pictures are not read at all (their bytes are not even kept).
    explicit PictureReader(bool skip = false) : m_skip(skip) {}

    // A {\pict} group begins.
    void start() { m_picture = Picture(); }
    void word(Kw kw, const Token &token);
    void hexText(QByteArrayView bytes)
    {
        if (!m_skip)
            m_picture.hex.append(bytes.data(), bytes.size());
    }
    void binary(QByteArrayView bytes)
    {
        if (!m_skip)
            m_picture.binary.append(bytes.data(), bytes.size());
    }
    // The group ends: the image to show, or nothing. budget: the target
    // document's. Not called when the reader skips pictures.
    std::optional<Image> finish(PictureBudget &budget);
    bool skips() const { return m_skip; }

private:
    struct Picture {
        int kind = 0; // 0 none, 1 png, 2 jpeg, 3 other
        int width = 0, height = 0, widthGoal = 0, heightGoal = 0;
        int scaleX = 100, scaleY = 100;
        QByteArray hex;
        QByteArray binary;
    };
    std::optional<Image> placeholder(const Picture &picture, QByteArray data, QSize size, PictureBudget &budget);

    Picture m_picture;
    bool m_skip = false;
};

} // namespace rtf

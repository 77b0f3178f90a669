// The document's tables (fonts, colours, lists, legacy numbering), fields and
// pictures.

#include "editor/rtf/RtfBuilder.h"
#include "editor/rtf/RtfUnits.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImageReader>
#include <QRegularExpression>
#include <QTextDocument>

namespace rtf {

namespace {

// Checked against the size the image reports before it is decoded.
constexpr qint64 MaxImagePixels = 50'000'000; // a bigger picture is left out

// The arguments of a field instruction: words and quoted strings.
QStringList fieldArguments(const QString &instruction)
{
    // Quotes group words: the instruction HYPERLINK "a b" \l x gives HYPERLINK, a b, \l and x. A
    // quote left open runs to the end, and an empty pair gives an empty argument.
    QStringList args;
    qsizetype i = 0;
    const qsizetype n = instruction.size();
    while (i < n) {
        while (i < n && instruction.at(i).isSpace())
            ++i;
        if (i >= n)
            break;
        QString arg;
        if (instruction.at(i) == u'"') {
            ++i;
            while (i < n && instruction.at(i) != u'"')
                arg += instruction.at(i++);
            ++i;
        } else {
            while (i < n && !instruction.at(i).isSpace())
                arg += instruction.at(i++);
        }
        args.append(arg);
    }
    return args;
}

// The link target of a HYPERLINK field, or an empty text for other fields.
QString hyperlinkTarget(const QString &instruction)
{
    const QStringList args = fieldArguments(instruction);
    // The field name is matched without regard to case; any other field gives no link.
    if (args.isEmpty() || args.first().compare(u"HYPERLINK", Qt::CaseInsensitive) != 0)
        return {};
    QString url, anchor;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &a = args.at(i);
        // \l takes the next argument as the anchor; any other two-character switch except \h and
        // \n consumes one argument.
        if (a.startsWith(u'\\')) {
            if (a.compare(u"\\l", Qt::CaseInsensitive) == 0 && i + 1 < args.size())
                anchor = args.at(++i);
            else if (a.size() == 2 && i + 1 < args.size() && a != u"\\h" && a != u"\\n")
                ++i; // \o tooltip, \t frame, \m map: an argument we do not keep
        } else if (url.isEmpty()) {
            // Only the first plain argument is the target; later ones are ignored.
            url = a;
        }
    }
    // With the example above the result is "a b#x".
    if (!anchor.isEmpty())
        url += u'#' + anchor;
    return url;
}

} // namespace

void Builder::fontTableWord(Kw kw, const Token &token)
{
    invalidateCaches();
    switch (kw) {
    case Kw::Font:
        // A new \f closes the entry being read and starts a fresh one, replacing any entry with
        // that number.
        finishFontEntry();
        m_fontEntry = token.param;
        m_fonts.insert(m_fontEntry, FontInfo());
        break;
    case Kw::FontCharset:
        if (m_fonts.contains(m_fontEntry)) {
            FontInfo &f = m_fonts[m_fontEntry];
            f.charset = qBound(0, token.param, 255);
            // The charset sets the code page only when no \cpg came earlier; a later \cpg still
            // overrides it.
            if (!f.codePage)
                f.codePage = codePageForCharset(f.charset);
        }
        break;
    case Kw::FontCodePage:
        // A \cpg value is accepted only when positive and known.
        if (m_fonts.contains(m_fontEntry) && token.param > 0 && isKnownCodePage(token.param))
            m_fonts[m_fontEntry].codePage = token.param;
        break;
    default:
        break;
    }
}

void Builder::fontTableText(QStringView text)
{
    // Name characters before any \f are dropped, and a name keeps at most 256 characters.
    for (const QChar c : text) {
        if (c == u';')
            finishFontEntry();
        else if (m_fontEntry >= 0 && m_fontName.size() < 256)
            m_fontName += c;
    }
}

void Builder::finishFontEntry()
{
    invalidateCaches();
    if (m_fontEntry >= 0 && m_fonts.contains(m_fontEntry)) {
        const QString name = m_fontName.trimmed();
        // A name that trims to nothing leaves the entry's name unchanged.
        if (!name.isEmpty())
            m_fonts[m_fontEntry].name = name;
    }
    m_fontName.clear();
}

void Builder::colorTableText(QStringView text)
{
    for (const QChar c : text) {
        if (c != u';')
            continue;
        if (m_colors.size() < 4096)
            m_colors.append(m_colorSet ? QColor(m_red, m_green, m_blue) : QColor());
        invalidateCaches();
        // Components reset after each ';' so the next entry starts from zero.
        m_red = m_green = m_blue = 0;
        m_colorSet = false;
    }
}

void Builder::listTableWord(Kw kw, const Token &token)
{
    const int value = token.hasParam ? token.param : 0;
    ListLevel *level = nullptr;
    // Level words always apply to the last level of the last list; without one they are ignored.
    if (!m_lists.isEmpty() && !m_lists.back().levels.isEmpty())
        level = &m_lists.back().levels.back();
    switch (kw) {
    case Kw::List:
        if (state().destination == Destination::ListTable && m_lists.size() < 4096)
            m_lists.append(ListDef());
        break;
    case Kw::ListLevel:
        // A list keeps at most nine levels.
        if (!m_lists.isEmpty() && m_lists.back().levels.size() < 9)
            m_lists.back().levels.append(ListLevel());
        break;
    case Kw::LevelNumberFormat:
    case Kw::LevelNumberFormatN:
        if (level)
            level->numberFormat = value;
        break;
    case Kw::LevelStart:
        if (level)
            level->start = qBound(0, value, 0x7FFF);
        break;
    case Kw::ListId:
        if (state().destination == Destination::ListTable) {
            if (!m_lists.isEmpty())
                m_lists.back().id = value;
        } else {
            // Key -1 holds the list id of the override being read until \ls gives it its number.
            m_overrides.insert(-1, value); // the override being read
        }
        break;
    case Kw::ListOverride:
        m_overrides.remove(-1);
        break;
    case Kw::ListOverrideNumber:
        if (state().destination == Destination::ListOverrideTable && m_overrides.contains(-1)
            && m_overrides.size() < 4096) {
            m_overrides.insert(value, m_overrides.value(-1));
        }
        break;
    default:
        handleCharacterWord(kw, token); // \f of a level names the bullet's font
        break;
    }
}

bool Builder::legacyNumberingWord(Kw kw, const Token &token)
{
    LegacyNumbering &n = m_legacy[m_legacyCurrent];
    switch (kw) {
    case Kw::LegacyBullet:
        n.kind = 1;
        n.style = QTextListFormat::ListDisc;
        return true;
    case Kw::LegacyBody: n.kind = 0; return true;
    // kind 0 is body text and 1 a bullet; levels 1..9 map to 2..10, so \pnlvl3 gives 4.
    case Kw::LegacyLevel: n.kind = 1 + qBound(1, token.param, 9); return true;
    case Kw::LegacyDecimal: n.style = QTextListFormat::ListDecimal; return true;
    case Kw::LegacyUpperLetter: n.style = QTextListFormat::ListUpperAlpha; return true;
    case Kw::LegacyLowerLetter: n.style = QTextListFormat::ListLowerAlpha; return true;
    case Kw::LegacyUpperRoman: n.style = QTextListFormat::ListUpperRoman; return true;
    case Kw::LegacyLowerRoman: n.style = QTextListFormat::ListLowerRoman; return true;
    case Kw::LegacyStart: n.start = qBound(0, token.param, 0x7FFF); return true;
    case Kw::LegacyFont: return true;
    default: return false;
    }
}

void Builder::startField()
{
    // The field's depth is recorded along with an empty instruction that the instruction text
    // fills.
    m_fields.push_back(Field{m_depth, QString()});
}

void Builder::startFieldResult()
{
    if (m_fields.empty())
        return;
    const QString target = hyperlinkTarget(m_fields.back().instruction);
    if (target.isEmpty() || m_links.size() > 100000)
        return;
    // The link's index goes into the character state, so every run of the result carries the link
    // until its group closes.
    state().chr.link = int(m_links.size());
    m_links.append(target);
}

void Builder::pictureWord(Kw kw, const Token &token)
{
    const int value = token.hasParam ? token.param : 0;
    switch (kw) {
    // Only kinds 1 and 2 are decoded by finishPicture.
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

void Builder::finishPicture()
{
    // Moved out and reset first, so the next picture starts from defaults even when this one is
    // dropped.
    Picture picture = std::move(m_picture);
    m_picture = Picture();
    if (picture.kind != 1 && picture.kind != 2)
        return; // metafiles and device bitmaps are not shown
    // Binary data from \bin is preferred over the hex text.
    QByteArray data = picture.binary.isEmpty() ? QByteArray::fromHex(picture.hex) : picture.binary;
    QBuffer buffer(&data);
    QImageReader reader(&buffer, picture.kind == 1 ? "png" : "jpeg");
    const QSize size = reader.size();
    // A picture of 10000 by 6000 pixels, 60,000,000 in all, is dropped without being decoded.
    if (!size.isValid() || qint64(size.width()) * size.height() > MaxImagePixels)
        return;
    const QImage image = reader.read();
    if (image.isNull())
        return;
    double width = image.width(), height = image.height();
    // Goal sizes, in twips, replace the image's pixel size only when both are set, scaled by the
    // percentages: 1440 twips at scale 50 gives half of 1440 twips in pixels.
    if (picture.widthGoal > 0 && picture.heightGoal > 0) {
        width = twipsToPixels(picture.widthGoal) * picture.scaleX / 100.0;
        height = twipsToPixels(picture.heightGoal) * picture.scaleY / 100.0;
    }
    insertImage(image, resourceName(data), width, height);
}

QString Builder::resourceName(const QByteArray &data) const
{
    // Named by content: the same picture read twice is one resource.
    const QByteArray hash = QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex();
    // The name uses the first 24 hex digits of the SHA-1 hash.
    return QStringLiteral("rtfimage://%1").arg(QString::fromLatin1(hash.left(24)));
}

} // namespace rtf

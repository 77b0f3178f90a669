/*
 * Builds a line-by-line text summary of a QTextDocument, so that tests can compare two documents
 * as string lists. summary walks the blocks in order and writes one "P" line per block from
 * paragraphAttributes. It then joins neighbouring fragments whose runAttributes strings match into
 * runs. paragraphAttributes uses tabStops for the tab part, and readInto fills a document from RTF
 * with a fixed default font that the fallbacks in runAttributes then report.
 */
#pragma once
// A readable description of a QTextDocument: one line per paragraph with its
// paragraph attributes, then one line per run of characters that look the
// same. Two documents that read the same and look the same have equal
// summaries, however their formats are split into fragments.

#include "editor/rtf/RtfReader.h"
#include "editor/rtf/RtfProperties.h"
#include "editor/rtf/RtfWriter.h"

#include <QFont>
#include <QImage>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <cmath>

namespace testsupport {

inline QString runAttributes(const QTextDocument &doc, const QTextCharFormat &f)
{
    // The document's default font supplies the family and size whenever the format does not set
    // them, so a run that inherits the font and one that names the same font read alike.
    const QFont base = doc.defaultFont();
    QStringList a;
    const QStringList families = f.fontFamilies().toStringList();
    a << (families.isEmpty() ? base.family() : families.first());
    const double pt = f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : base.pointSizeF();
    // Sizes are rounded to the nearest half point: 10.3 pt gives lround(20.6) = 21, then 21 / 2.0
    // = 10.5, written "10.5pt".
    a << QString::number(std::lround(pt * 2) / 2.0) + QStringLiteral("pt");
    // Weight counts only when the format sets it explicitly, and anything from DemiBold up reads
    // as bold.
    if (f.hasProperty(QTextFormat::FontWeight) && f.fontWeight() >= QFont::DemiBold) a << QStringLiteral("bold");
    if (f.fontItalic()) a << QStringLiteral("italic");
    if (f.fontUnderline()) a << QStringLiteral("underline");
    if (f.fontStrikeOut()) a << QStringLiteral("strike");
    // A brush property with style NoBrush is treated as absent, so an explicit "no colour" matches
    // a run with no colour set.
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
        a << QStringLiteral("color=") + f.foreground().color().name();
    if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
        a << QStringLiteral("back=") + f.background().color().name();
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript) a << QStringLiteral("super");
    if (f.verticalAlignment() == QTextCharFormat::AlignSubScript) a << QStringLiteral("sub");
    if (f.isImageFormat()) {
        const QTextImageFormat img = f.toImageFormat();
        // The picture is looked up by name among the document's resources; if none is found, the
        // QImage is null and the line reads "image 0x0". The first size is the picture's own
        // pixels and the second is the size it is shown at.
        const QImage image = doc.resource(QTextDocument::ImageResource, QUrl(img.name())).value<QImage>();
        a << QStringLiteral("image %1x%2 shown %3x%4")
                 .arg(image.width()).arg(image.height())
                 .arg(std::lround(img.width())).arg(std::lround(img.height()));
    }
    return a.join(QLatin1Char(' '));
}

// The block's tab stops as Qt keeps them: kind letter (L, R, C, D), position
// in twips from the first line's start, the leader code when there is one;
// then bar tabs as "|" and a position.
inline QString tabStops(const QTextBlockFormat &f)
{
    QStringList stops;
    // Holds one character per tab, in the same order as tabPositions; '0' means no leader.
    const QString leaders = f.stringProperty(rtf::TabLeaders);
    const QList<QTextOption::Tab> tabs = f.tabPositions();
    for (qsizetype i = 0; i < tabs.size(); ++i) {
        static const char kinds[] = "LRCD";
        // The kinds string is indexed by QTextOption::TabType (Left, Right, Center, Delimiter, in
        // enum order). The position is multiplied by 15, at 15 twips a pixel, so 40 becomes
        // "L600".
        QString stop = QLatin1Char(kinds[tabs.at(i).type]) + QString::number(std::lround(tabs.at(i).position * 15));
        if (tabs.at(i).type == QTextOption::DelimiterTab)
            stop += tabs.at(i).delimiter;
        // When there are fewer leader characters than tabs, the extra tabs get no leader suffix.
        if (i < leaders.size() && leaders.at(i) != u'0')
            stop += QStringLiteral("/") + leaders.at(i);
        stops << stop;
    }
    // An absent BarTabs property yields an empty list, so no bar entries are added.
    for (const qreal bar : f.property(rtf::BarTabs).value<QList<qreal>>())
        stops << QStringLiteral("|") + QString::number(std::lround(bar * 15));
    return stops.join(QLatin1Char(' '));
}

inline QString paragraphAttributes(const QTextBlock &block)
{
    const QTextBlockFormat f = block.blockFormat();
    QStringList a;
    const Qt::Alignment al = f.alignment() & Qt::AlignHorizontal_Mask;
    // Each alignment bit is tested in turn, and a value with several bits set reads as the first
    // one matched.
    a << (al & Qt::AlignHCenter ? QStringLiteral("centre")
          : al & Qt::AlignJustify ? QStringLiteral("justify")
          : al & Qt::AlignRight   ? QStringLiteral("right")
                                  : QStringLiteral("left"));
    const auto twips = [](double px) { return QString::number(std::lround(px * 15)); };
    // Margins are always listed, even at zero, while space before and after appear only when
    // nonzero.
    a << QStringLiteral("li=") + twips(f.leftMargin()) << QStringLiteral("fi=") + twips(f.textIndent())
      << QStringLiteral("ri=") + twips(f.rightMargin());
    if (f.topMargin() != 0) a << QStringLiteral("sb=") + twips(f.topMargin());
    if (f.bottomMargin() != 0) a << QStringLiteral("sa=") + twips(f.bottomMargin());
    if (!tabStops(f).isEmpty())
        a << QStringLiteral("tabs=") + tabStops(f);
    if (const QTextList *list = block.textList()) {
        const auto s = list->format().style();
        // Only disc, circle and square styles count as bullets; every other list style reads
        // "numbered".
        const bool bullet = s == QTextListFormat::ListDisc || s == QTextListFormat::ListCircle
                            || s == QTextListFormat::ListSquare;
        a << (bullet ? QStringLiteral("bullet") : QStringLiteral("numbered"));
    }
    QTextCursor c(block);
    if (QTextTable *table = c.currentTable()) {
        // Gives the block's cell in the innermost table that contains it; Qt counts rows and
        // columns from zero.
        const QTextTableCell cell = table->cellAt(block.position());
        a << QStringLiteral("cell %1,%2 of %3x%4").arg(cell.row()).arg(cell.column())
                 .arg(table->rows()).arg(table->columns());
    }
    return a.join(QLatin1Char(' '));
}

inline QStringList summary(const QTextDocument &doc)
{
    QStringList out;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        out << QStringLiteral("P ") + paragraphAttributes(block);
        QString runText, runAttrs;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QString attrs = runAttributes(doc, frag.charFormat());
            // Pictures never merge with a neighbour, so two equal pictures side by side still give
            // two lines.
            if (attrs == runAttrs && !frag.charFormat().isImageFormat()) {
                runText += frag.text();
                continue;
            }
            // On the first fragment runText is still empty, and nothing is written. A block with
            // no text yields only its "P" line.
            if (!runText.isEmpty())
                out << QStringLiteral("  [%1] %2").arg(runText, runAttrs);
            runText = frag.text();
            runAttrs = attrs;
        }
        if (!runText.isEmpty())
            out << QStringLiteral("  [%1] %2").arg(runText, runAttrs);
    }
    return out;
}

// Reads RTF into a fresh document whose default font is the editor's.
inline void readInto(QTextDocument &doc, const QByteArray &rtfBytes, rtf::ReadResult *result = nullptr)
{
    // Fixes the font that runAttributes falls back on, so summaries do not depend on the
    // platform's default font.
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSize(12);
    doc.setDefaultFont(font);
    QTextCursor cursor(&doc);
    const rtf::ReadResult r = rtf::readRtf(rtfBytes, cursor);
    if (result)
        *result = r;
}

} // namespace testsupport

#include "editor/rtf/RtfWriter.h"

#include "core/Units.h"
#include "editor/rtf/PageSetup.h"
#include "editor/rtf/RtfPicture.h"
#include "editor/rtf/RtfProperties.h"
#include "editor/rtf/RtfTabs.h"
#include "editor/rtf/RtfWriterOutput.h"

#include <QBuffer>
#include <QImage>
#include <QPixmap>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <cmath>

namespace rtf {

namespace {

constexpr int EastEuropeCharset = 238; // the dialect is CP1250
constexpr int SymbolCharset = 2;
constexpr int DefaultTableWidthTwips = 9000;

// A QTextFormat length (document pixels) as RTF writes it: whole twips.
int twipsOf(double pixels) { return toTwips(units::Pixels(pixels)).value(); }

// What the RTF character state holds at a point of the output.
struct RunState {
    int font = -1;          // index into the font table, -1 before the first run
    int halfPoints = -1;
    bool bold = false, italic = false, underline = false, strike = false;
    int color = 0;          // index into the colour table, 0 = automatic
    int highlight = 0;
    QTextCharFormat::VerticalAlignment valign = QTextCharFormat::AlignNormal;
    bool cp1250 = true;     // \'xx may be used for the run's text
};

// What the RTF paragraph state (\pard ...) holds.
struct ParagraphState {
    int align = 0;          // 0 l, 1 r, 2 c, 3 j
    int fi = 0, li = 0, ri = 0, sb = 0, sa = 0;
    int list = 0;           // 0 none, 1 bullet, 2 decimal
    int listStart = 1;      // Qt 6.4 lists always count from 1
    QList<TabStop> tabs;
    bool inTable = false;
    bool keepWithNext = false;
    bool operator==(const ParagraphState &) const = default;
};

class Writer {
public:
    // page: the page a whole document is laid out on; none for a selection.
    Writer(const QTextDocument &doc, int from, int to, const PageSetup *page = nullptr)
        : m_doc(doc), m_from(from), m_to(to), m_page(page), m_firstBlock(doc.findBlock(from)),
          m_reached(!m_firstBlock.isValid())
    {
        const QFont base = doc.defaultFont();
        m_defaultFamily = base.family();
        m_defaultPoints = base.pointSizeF() > 0 ? base.pointSizeF() : 12.0;
        fontIndex(m_defaultFamily, EastEuropeCharset); // \f0, named by \deff0
    }

    QByteArray run();

private:
    void writeFrame(const QTextFrame *frame);
    void writeTable(const QTextTable *table);
    static void collectBlocks(QTextFrame::iterator it, QList<QTextBlock> &blocks);
    void writeBlock(const QTextBlock &block, bool inTable);
    void writeFragment(const QTextFragment &fragment, int from, int to);
    void writeImage(const QTextImageFormat &format);
    void setPara(const ParagraphState &para, const QTextBlock &block);
    void listText(const ParagraphState &para, const QTextBlock &block);
    void writeTabs(const QList<TabStop> &tabs);
    void setChar(const QTextCharFormat &format);
    ParagraphState paraOf(const QTextBlock &block, bool inTable) const;
    int fontIndex(const QString &family, int charset);
    int colorIndex(const QColor &color);
    QByteArray header() const;

    const QTextDocument &m_doc;
    const int m_from, m_to;
    const PageSetup *m_page;
    // The block that holds the start, and whether the walk has come to it.
    const QTextBlock m_firstBlock;
    bool m_reached;
    QString m_defaultFamily;
    double m_defaultPoints = 12.0;
    RtfOutput m_out;
    RunState m_char;
    ParagraphState m_para;
    bool m_paraWritten = false; // no \pard yet: the first paragraph always writes one
    QList<QPair<QString, int>> m_fonts; // family, charset
    QList<QColor> m_colors;              // \colortbl entries after the automatic one
};

int Writer::fontIndex(const QString &family, int charset)
{
    const QPair<QString, int> key(family, charset);
    int i = int(m_fonts.indexOf(key));
    if (i < 0) {
        i = int(m_fonts.size());
        m_fonts.append(key);
    }
    return i;
}

int Writer::colorIndex(const QColor &color)
{
    const QColor rgb = color.toRgb();
    for (int i = 0; i < m_colors.size(); ++i)
        if (m_colors.at(i).rgb() == rgb.rgb())
            return i + 1;
    m_colors.append(rgb);
    return int(m_colors.size());
}

QByteArray Writer::run()
{
    if (m_page) {
        // Word processors lay the text out on the page it is printed on
        // here, and keep a paragraph's last line off a page of its own.
        m_out.word("\\paperw", m_page->widthTwips);
        m_out.word("\\paperh", m_page->heightTwips);
        m_out.word("\\margl", m_page->marginTwips);
        m_out.word("\\margr", m_page->marginTwips);
        m_out.word("\\margt", m_page->marginTwips);
        m_out.word("\\margb", m_page->marginTwips);
        m_out.word("\\widowctrl");
        m_out.newLine(); // a line of their own: the text's lines break where they did
    }
    m_out.word("\\viewkind4");
    m_out.word("\\uc1");
    writeFrame(m_doc.rootFrame());
    if (!m_paraWritten) { // an empty document still says what its text looks like
        m_out.word("\\pard");
        setChar(m_doc.begin().charFormat());
    }
    m_out.raw("}");
    m_out.newLine();
    return header() + m_out.bytes();
}

QByteArray Writer::header() const
{
    RtfOutput h;
    h.raw("{");
    h.word("\\rtf1");
    h.word("\\ansi");
    h.word("\\ansicpg1250");
    h.word("\\deff0");
    h.word("\\deflang1045");
    h.raw("{");
    h.word("\\fonttbl");
    for (int i = 0; i < m_fonts.size(); ++i) {
        h.raw("{");
        h.word("\\f", i);
        h.word("\\fnil");
        h.word("\\fcharset", m_fonts.at(i).second);
        h.text(m_fonts.at(i).first, m_fonts.at(i).second == EastEuropeCharset);
        h.raw(";}");
    }
    h.raw("}");
    h.newLine();
    if (!m_colors.isEmpty()) {
        h.raw("{");
        h.word("\\colortbl");
        h.raw(" ;");
        for (const QColor &c : m_colors) {
            h.word("\\red", c.red());
            h.word("\\green", c.green());
            h.word("\\blue", c.blue());
            h.raw(";");
        }
        h.raw("}");
        h.newLine();
    }
    return h.bytes();
}

// ---- structure ---------------------------------------------------------------

void Writer::writeFrame(const QTextFrame *frame)
{
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (const QTextFrame *child = it.currentFrame()) {
            if (child->lastPosition() < m_from || child->firstPosition() >= m_to)
                continue;
            m_reached = true; // what follows it lies past the start
            if (const QTextTable *table = qobject_cast<const QTextTable *>(child))
                writeTable(table);
            else
                writeFrame(child);
            continue;
        }
        const QTextBlock block = it.currentBlock();
        // A passage of a long document (the automatic cut writes hundreds):
        // the blocks before the one that holds its start are passed over
        // without asking their position, which walks the document's fragment
        // tree each time, and the walk ends at the first block past its end.
        if (!m_reached) {
            if (block != m_firstBlock)
                continue;
            m_reached = true;
        }
        const int start = block.position();
        if (start >= m_to)
            break;
        const int separator = start + block.length() - 1;
        const bool separatorIn = separator >= m_from && separator < m_to;
        const bool textIn = start < m_to && separator > m_from;
        if (!separatorIn && !textIn)
            continue;
        writeBlock(block, false);
        if (separatorIn) {
            m_out.word("\\par");
            m_out.newLine();
        }
    }
}

void Writer::writeTable(const QTextTable *table)
{
    const QTextTableFormat tf = table->format();
    const int columns = table->columns();
    if (columns <= 0)
        return;
    // Right edges of the columns, in twips from the table's left edge.
    QList<int> edges;
    const QList<QTextLength> widths = tf.columnWidthConstraints();
    int x = 0;
    for (int c = 0; c < columns; ++c) {
        int w = DefaultTableWidthTwips / columns;
        if (c < widths.size()) {
            const QTextLength &len = widths.at(c);
            if (len.type() == QTextLength::FixedLength)
                w = twipsOf(len.rawValue());
            else if (len.type() == QTextLength::PercentageLength)
                w = int(DefaultTableWidthTwips * len.rawValue() / 100.0);
        }
        x += qMax(w, 1);
        edges.append(x);
    }
    for (int r = 0; r < table->rows(); ++r) {
        m_out.word("\\trowd");
        m_out.word("\\trgaph", 108);
        for (int c = 0; c < columns; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (cell.column() != c)
                continue; // covered by a cell spanning from the left
            if (cell.row() != r)
                m_out.word("\\clvmrg");
            else if (cell.rowSpan() > 1)
                m_out.word("\\clvmgf");
            m_out.word("\\cellx", edges.at(qMin(columns, c + cell.columnSpan()) - 1));
        }
        for (int c = 0; c < columns; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (cell.column() != c)
                continue;
            if (cell.row() != r) { // the lower part of a merged cell is empty
                writeBlock(QTextBlock(), true);
                m_out.word("\\cell");
                continue;
            }
            // The dialect has no nested tables: a table inside a cell gives
            // its paragraphs to the cell, so no text is lost.
            QList<QTextBlock> blocks;
            collectBlocks(cell.begin(), blocks);
            for (qsizetype i = 0; i < blocks.size(); ++i) {
                writeBlock(blocks.at(i), true);
                m_out.word(i + 1 == blocks.size() ? "\\cell" : "\\par");
            }
            if (blocks.isEmpty()) {
                writeBlock(QTextBlock(), true);
                m_out.word("\\cell");
            }
        }
        m_out.word("\\row");
        m_out.newLine();
    }
}

void Writer::collectBlocks(QTextFrame::iterator it, QList<QTextBlock> &blocks)
{
    for (; !it.atEnd(); ++it) {
        if (const QTextFrame *child = it.currentFrame()) {
            if (const QTextTable *table = qobject_cast<const QTextTable *>(child)) {
                for (int r = 0; r < table->rows(); ++r)
                    for (int c = 0; c < table->columns(); ++c) {
                        const QTextTableCell cell = table->cellAt(r, c);
                        if (cell.row() == r && cell.column() == c)
                            collectBlocks(cell.begin(), blocks);
                    }
            } else {
                collectBlocks(child->begin(), blocks);
            }
        } else if (it.currentBlock().isValid()) {
            blocks.append(it.currentBlock());
        }
    }
}

// ---- paragraphs ---------------------------------------------------------------

ParagraphState Writer::paraOf(const QTextBlock &block, bool inTable) const
{
    ParagraphState p;
    p.inTable = inTable;
    if (!block.isValid())
        return p;
    const QTextBlockFormat f = block.blockFormat();
    const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
    p.align = (a & Qt::AlignHCenter) ? 2 : (a & Qt::AlignJustify) ? 3 : (a & Qt::AlignRight) ? 1 : 0;
    p.li = twipsOf(f.leftMargin());
    p.fi = twipsOf(f.textIndent());
    p.ri = twipsOf(f.rightMargin());
    p.sb = twipsOf(f.topMargin());
    p.sa = twipsOf(f.bottomMargin());
    p.tabs = tabStops(f, units::Twips(p.li + p.fi));
    p.keepWithNext = f.boolProperty(KeepWithNext);
    if (const QTextList *list = block.textList()) {
        const QTextListFormat::Style s = list->format().style();
        const bool bullet = s == QTextListFormat::ListDisc || s == QTextListFormat::ListCircle
                            || s == QTextListFormat::ListSquare;
        p.list = bullet ? 1 : 2;
    }
    return p;
}

void Writer::setPara(const ParagraphState &p, const QTextBlock &block)
{
    if (!m_paraWritten || !(p == m_para)) {
        m_out.word("\\pard");
        if (p.inTable)
            m_out.word("\\intbl");
        if (p.list)
            listText(p, block);
        static const char *const aligns[] = {nullptr, "\\qr", "\\qc", "\\qj"};
        if (p.align)
            m_out.word(aligns[p.align]);
        if (p.keepWithNext)
            m_out.word("\\keepn");
        if (p.fi) m_out.word("\\fi", p.fi);
        if (p.li) m_out.word("\\li", p.li);
        if (p.ri) m_out.word("\\ri", p.ri);
        if (p.sb) m_out.word("\\sb", p.sb);
        if (p.sa) m_out.word("\\sa", p.sa);
        writeTabs(p.tabs);
        m_para = p;
        m_paraWritten = true;
        return;
    }
    if (p.list) // the list stays; each item still shows its own marker text
        listText(p, block);
}

// Each stop as its kind, its leader, then its position, in position order.
void Writer::writeTabs(const QList<TabStop> &tabs)
{
    static const char *const leaders[] = {nullptr, "\\tldot", "\\tlmdot", "\\tlhyph",
                                          "\\tlul", "\\tlth", "\\tleq"};
    for (const TabStop &t : tabs) {
        if (t.bar) {
            m_out.word("\\tb", t.position.value());
            continue;
        }
        if (t.type == QTextOption::RightTab) m_out.word("\\tqr");
        else if (t.type == QTextOption::CenterTab) m_out.word("\\tqc");
        else if (t.type == QTextOption::DelimiterTab) m_out.word("\\tqdec");
        if (const char *leader = leaders[int(t.leader)])
            m_out.word(leader);
        m_out.word("\\tx", t.position.value());
    }
}

// The item marker as text (for readers without lists), then, after \pard,
// the list definition itself, written as a rich-edit control writes it.
void Writer::listText(const ParagraphState &p, const QTextBlock &block)
{
    const bool newDefinition = !m_paraWritten || !(p == m_para);
    const int symbol = fontIndex(QStringLiteral("Symbol"), SymbolCharset);
    m_out.raw("{");
    m_out.word("\\pntext");
    if (p.list == 1) {
        m_out.word("\\f", symbol);
        m_out.raw("\\'b7");
    } else {
        const QTextList *list = block.textList();
        const int number = list ? list->itemNumber(block) + p.listStart : p.listStart;
        m_out.word("\\f", 0);
        m_out.text(QString::number(number) + QLatin1Char('.'), true);
    }
    m_out.word("\\tab");
    m_out.raw("}");
    if (!newDefinition)
        return;
    m_out.raw("{\\*");
    if (p.list == 1) {
        m_out.word("\\pn");
        m_out.word("\\pnlvlblt");
        m_out.word("\\pnf", symbol);
        m_out.word("\\pnindent", 0);
        m_out.raw("{");
        m_out.word("\\pntxtb");
        m_out.raw("\\'b7}");
    } else {
        m_out.word("\\pn");
        m_out.word("\\pnlvlbody");
        m_out.word("\\pnf", 0);
        m_out.word("\\pnindent", 0);
        m_out.word("\\pnstart", p.listStart);
        m_out.word("\\pndec");
        m_out.raw("{");
        m_out.word("\\pntxta");
        m_out.raw(".}");
    }
    m_out.raw("}");
}

void Writer::writeBlock(const QTextBlock &block, bool inTable)
{
    setPara(paraOf(block, inTable), block);
    if (!block.isValid())
        return;
    const int start = block.position();
    const int end = start + block.length() - 1;
    const int from = qMax(start, m_from);
    const int to = qMin(end, m_to);
    bool wrote = false;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid())
            continue;
        const int fs = qMax(fragment.position(), from);
        const int fe = qMin(fragment.position() + fragment.length(), to);
        if (fs >= fe)
            continue;
        writeFragment(fragment, fs, fe);
        wrote = true;
    }
    if (!wrote) // an empty paragraph keeps the look of its mark
        setChar(block.charFormat());
}

// ---- runs ---------------------------------------------------------------------

void Writer::setChar(const QTextCharFormat &f)
{
    RunState s;
    const QStringList families = f.fontFamilies().toStringList();
    const QString family = families.isEmpty() ? m_defaultFamily : families.first();
    const int charset = f.hasProperty(FontCharset) ? f.intProperty(FontCharset) : EastEuropeCharset;
    s.font = fontIndex(family, charset);
    // Only the code page's own charset (and "the default", which is the
    // code page) may carry \'xx: a reader decodes them by the font's charset.
    s.cp1250 = charset == EastEuropeCharset || charset == 1;
    const double points = f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0
                              ? f.fontPointSize() : m_defaultPoints;
    s.halfPoints = int(std::lround(points * 2));
    s.bold = f.hasProperty(QTextFormat::FontWeight) && f.fontWeight() >= QFont::DemiBold;
    s.italic = f.fontItalic();
    s.underline = f.fontUnderline();
    s.strike = f.fontStrikeOut();
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
        s.color = colorIndex(f.foreground().color());
    if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
        s.highlight = colorIndex(f.background().color());
    s.valign = f.verticalAlignment();
    if (s.valign != QTextCharFormat::AlignSuperScript && s.valign != QTextCharFormat::AlignSubScript)
        s.valign = QTextCharFormat::AlignNormal;

    RunState &o = m_char;
    if (s.font != o.font) m_out.word("\\f", s.font);
    if (s.halfPoints != o.halfPoints) m_out.word("\\fs", s.halfPoints);
    if (s.bold != o.bold) m_out.word(s.bold ? "\\b" : "\\b0");
    if (s.italic != o.italic) m_out.word(s.italic ? "\\i" : "\\i0");
    if (s.underline != o.underline) m_out.word(s.underline ? "\\ul" : "\\ulnone");
    if (s.strike != o.strike) m_out.word(s.strike ? "\\strike" : "\\strike0");
    if (s.color != o.color) m_out.word("\\cf", s.color);
    if (s.highlight != o.highlight) m_out.word("\\highlight", s.highlight);
    if (s.valign != o.valign) {
        m_out.word(s.valign == QTextCharFormat::AlignSuperScript ? "\\super"
                   : s.valign == QTextCharFormat::AlignSubScript  ? "\\sub"
                                                                  : "\\nosupersub");
    }
    o = s;
}

void Writer::writeFragment(const QTextFragment &fragment, int from, int to)
{
    const QTextCharFormat format = fragment.charFormat();
    if (format.isImageFormat()) {
        for (int i = from; i < to; ++i)
            writeImage(format.toImageFormat());
        return;
    }
    setChar(format);
    const QString text = fragment.text().mid(from - fragment.position(), to - from);
    m_out.text(text, m_char.cp1250);
}

void Writer::writeImage(const QTextImageFormat &format)
{
    // A frame shown in a picture's place gives the picture back as it came.
    if (const std::optional<OriginalPicture> original = originalPicture(format)) {
        const double w = original->widthGoal > 0 ? original->widthGoal : twipsOf(original->size.width());
        const double h = original->heightGoal > 0 ? original->heightGoal : twipsOf(original->size.height());
        m_out.raw("{");
        m_out.word("\\pict");
        m_out.word(original->jpeg ? "\\jpegblip" : "\\pngblip");
        m_out.word("\\picw", original->size.width());
        m_out.word("\\pich", original->size.height());
        m_out.word("\\picwgoal", int(w));
        m_out.word("\\pichgoal", int(h));
        m_out.hex(original->data);
        m_out.raw("}");
        return;
    }
    const QVariant resource = m_doc.resource(QTextDocument::ImageResource, QUrl(format.name()));
    QImage image;
    if (resource.canConvert<QImage>())
        image = resource.value<QImage>();
    if (image.isNull() && resource.canConvert<QPixmap>())
        image = resource.value<QPixmap>().toImage();
    if (image.isNull() && resource.typeId() == QMetaType::QByteArray)
        image.loadFromData(resource.toByteArray());
    if (image.isNull())
        return; // nothing to show: the picture is left out
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const double w = format.width() > 0 ? format.width() : image.width();
    const double h = format.height() > 0 ? format.height() : image.height();
    m_out.raw("{");
    m_out.word("\\pict");
    m_out.word("\\pngblip");
    m_out.word("\\picw", image.width());
    m_out.word("\\pich", image.height());
    m_out.word("\\picwgoal", twipsOf(w));
    m_out.word("\\pichgoal", twipsOf(h));
    m_out.hex(png);
    m_out.raw("}");
}

} // namespace

QByteArray writeRtf(const QTextDocument &document)
{
    // The whole document reaches past the last paragraph's end, so every
    // paragraph, the last too, ends with \par as a rich-edit control writes it.
    return Writer(document, 0, document.characterCount(), &A4Page).run();
}

QByteArray writeRtf(const QTextCursor &selection)
{
    const QTextDocument *doc = selection.document();
    if (!doc)
        return {};
    return Writer(*doc, selection.selectionStart(), selection.selectionEnd()).run();
}

} // namespace rtf

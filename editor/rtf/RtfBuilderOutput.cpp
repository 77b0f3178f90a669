// Writing into the document: runs of text with one format are inserted at
// once; a paragraph mark only notes that the next content starts a new block,
// so the last \par of a document leaves no empty block behind.

#include "editor/rtf/RtfBuilder.h"
#include "editor/rtf/RtfProperties.h"

#include <QTextDocument>
#include <QUrl>

namespace rtf {

namespace {

// Characters that would change the document's structure if inserted as text
// (Qt splits blocks at them or uses them to mark frames and objects).
void sanitize(QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c >= 0x20 && c != 0x2029 && c != 0xFFFC && c != 0xFDD0 && c != 0xFDD1 && c != 0x7F)
            continue;
        if (c == u'\t')
            continue;
        if (c == 0x2029)
            text[i] = QChar(0x2028);
        else if (c < 0x20 || c == 0x7F)
            text.remove(i--, 1);
        else
            text[i] = QChar(QChar::ReplacementCharacter);
    }
}

} // namespace

void Builder::appendBytes(QByteArrayView bytes)
{
    const int cp = codePage();
    if (!(state().chr == m_runChar) || cp != m_runCodePage || state().para.inTable != m_runInTable) {
        flushRun();
        m_runChar = state().chr;
        m_runCodePage = cp;
        m_runInTable = state().para.inTable;
    }
    m_runBytes.append(bytes.data(), bytes.size());
}

void Builder::appendText(QStringView text)
{
    if (!(state().chr == m_runChar) || state().para.inTable != m_runInTable) {
        flushRun();
        m_runChar = state().chr;
        m_runCodePage = codePage();
        m_runInTable = state().para.inTable;
    }
    if (!m_runBytes.isEmpty()) {
        m_decoder.decode(m_runCodePage, m_runBytes, m_runText);
        m_runBytes.resize(0);
    }
    m_runText += text;
}

void Builder::flushRun()
{
    // Emptied with resize(0), not clear(): the buffers keep their room for
    // the next run instead of growing again from nothing for every word.
    if (!m_runBytes.isEmpty()) {
        m_decoder.decode(m_runCodePage, m_runBytes, m_runText);
        m_runBytes.resize(0);
    }
    if (m_runText.isEmpty())
        return;
    sanitize(m_runText);
    if (!m_runText.isEmpty()) {
        placeCursor();
        m_cursor.insertText(m_runText, charFormat(m_runChar));
        m_paragraphHasContent = true;
    }
    m_runText.resize(0);
}

void Builder::placeCursor()
{
    if (m_runInTable) {
        if (!m_tables.active())
            enterTable();
        else
            moveToPendingCell();
    } else if (m_tables.active()) {
        leaveTable();
    }
    if (m_needBlock) {
        // Most paragraphs keep the properties they start with: give them now.
        m_blockPara = state().para;
        m_blockParaValid = true;
        m_cursor.insertBlock(blockFormat(m_blockPara));
        m_needBlock = false;
    }
}

void Builder::applyParagraph()
{
    if (!m_blockParaValid || !(m_blockPara == state().para))
        m_cursor.setBlockFormat(blockFormat(state().para));
    m_blockParaValid = false;
    m_lists.apply(state().para, m_cursor);
}

void Builder::endParagraph()
{
    flushRun();
    m_runInTable = state().para.inTable;
    placeCursor();
    applyParagraph();
    m_needBlock = true;
    m_paragraphHasContent = false;
}

QTextCharFormat Builder::charFormat(const CharState &c) const
{
    if (m_charCacheValid && c == m_cachedChar)
        return m_cachedCharFormat;
    QTextCharFormat f;
    if (const FontInfo *font = m_fonts.find(c.font)) {
        if (!font->name.isEmpty())
            f.setFontFamilies(QStringList{font->name});
        if (font->charset >= 0)
            f.setProperty(FontCharset, font->charset);
    }
    f.setFontPointSize(c.halfPoints / 2.0);
    f.setFontWeight(c.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(c.italic);
    f.setUnderlineStyle(QTextCharFormat::UnderlineStyle(c.underline));
    f.setFontStrikeOut(c.strike);
    if (const QColor color = m_colors.at(c.foreground); color.isValid())
        f.setForeground(color);
    if (const QColor color = m_colors.at(c.background); color.isValid())
        f.setBackground(color);
    if (c.shift == VerticalShift::Super)
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (c.shift == VerticalShift::Sub)
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    if (c.caps)
        f.setFontCapitalization(QFont::AllUppercase);
    else if (c.smallCaps)
        f.setFontCapitalization(QFont::SmallCaps);
    if (const QString href = m_fields.link(c.link); !href.isEmpty()) {
        f.setAnchor(true);
        f.setAnchorHref(href);
    }
    m_cachedChar = c;
    m_cachedCharFormat = f;
    m_charCacheValid = true;
    return f;
}

QTextBlockFormat Builder::blockFormat(const ParaState &p) const
{
    QTextBlockFormat f;
    static const Qt::Alignment alignments[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight,
                                               Qt::AlignJustify};
    f.setAlignment(alignments[p.alignment & 3]);
    f.setLeftMargin(toPixels(p.leftIndent).value());
    f.setRightMargin(toPixels(p.rightIndent).value());
    f.setTextIndent(toPixels(p.firstIndent).value());
    f.setTopMargin(toPixels(p.spaceBefore).value());
    f.setBottomMargin(toPixels(p.spaceAfter).value());
    const units::Twips none;
    if (p.lineSpacing > none && p.multipleSpacing) // in 240ths of a single line
        f.setLineHeight(p.lineSpacing.value() * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
    else if (p.lineSpacing > none)
        f.setLineHeight(toPixels(p.lineSpacing).value(), QTextBlockFormat::MinimumHeight);
    else if (p.lineSpacing < none)
        f.setLineHeight(toPixels(-p.lineSpacing).value(), QTextBlockFormat::FixedHeight);
    if (p.pageBreakBefore)
        f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    if (p.keepWithNext)
        f.setProperty(KeepWithNext, true);
    if (!p.tabs.isEmpty())
        setTabStops(f, p.tabs, p.leftIndent + p.firstIndent);
    return f;
}

// Every picture that reaches a document passes here, so the document's
// picture budget (RtfPicture.h) sees them all, whoever reads into it.
void Builder::finishPicture()
{
    if (m_picture.skips())
        return; // nothing of it was kept
    QTextDocument &document = *m_cursor.document();
    const std::optional<PictureReader::Image> picture = m_picture.finish(PictureBudget::of(document));
    if (!picture)
        return;
    flushRun();
    m_runInTable = state().para.inTable;
    placeCursor();
    if (!picture->image.isNull())
        document.addResource(QTextDocument::ImageResource, QUrl(picture->name), picture->image);
    QTextImageFormat format;
    format.setName(picture->name);
    format.setWidth(picture->width);
    format.setHeight(picture->height);
    if (picture->original)
        setOriginalPicture(format, *picture->original);
    m_cursor.insertImage(format);
    m_paragraphHasContent = true;
}

// ---- tables: the part keeps the table, the builder the block being written ----

void Builder::cursorMoved()
{
    m_needBlock = false;
    m_blockParaValid = false;
}

void Builder::enterTable()
{
    m_tables.enter(m_cursor);
    cursorMoved();
}

void Builder::moveToPendingCell()
{
    if (m_tables.moveToPendingCell(m_cursor))
        cursorMoved();
}

void Builder::leaveTable()
{
    m_tables.leave(m_cursor);
    cursorMoved();
}

void Builder::endCell()
{
    flushRun();
    if (!m_tables.active())
        enterTable();
    else
        moveToPendingCell();
    if (m_needBlock) {
        m_cursor.insertBlock(QTextBlockFormat());
        m_blockParaValid = false;
        m_needBlock = false;
    }
    applyParagraph();
    m_paragraphHasContent = false;
    m_tables.cellEnded();
}

void Builder::endRow()
{
    flushRun();
    if (!m_tables.active())
        return;
    m_tables.rowEnded();
    m_needBlock = false;
}

void Builder::finishDocument()
{
    if (m_finished)
        return;
    m_finished = true;
    flushRun();
    if (m_paragraphHasContent)
        applyParagraph();
    if (m_tables.active())
        leaveTable();
    // The last paragraph end of the input is dropped only at the end of the
    // document (a whole document read into an empty editor gains no empty
    // paragraph); anywhere else it separates the text from what follows.
    if (m_needBlock && !m_cursor.atEnd())
        m_cursor.insertBlock();
    m_needBlock = false;
}

} // namespace rtf

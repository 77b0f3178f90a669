// Writing into the document: runs of text with one format are inserted at
// once; a paragraph mark only notes that the next content starts a new block,
// so the last \par of a document leaves no empty block behind.

#include "editor/rtf/RtfBuilder.h"
#include "editor/rtf/RtfUnits.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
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

QTextListFormat::Style bulletStyle(QStringView text)
{
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'o': case 0x25E6: case 0x25CB: return QTextListFormat::ListCircle;
        case 0xF0A7: case 0x00A7: case 0x25AA: case 0xF06E: case 0x25A0:
            return QTextListFormat::ListSquare;
        default: break;
        }
    }
    return QTextListFormat::ListDisc;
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
        if (!m_table)
            enterTable();
        else
            moveToPendingCell();
    } else if (m_table) {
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
    applyList();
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

bool Builder::applyList()
{
    const ParaState &p = state().para;
    bool created = false;
    QTextList *list = nullptr;
    if (p.listOverride > 0) {
        list = listFor(p.listOverride, p.listLevel, created);
        m_legacyList = nullptr;
    } else if (p.legacyNumbering > 0) {
        list = legacyListFor(p.legacyNumbering, created);
    } else {
        m_legacyList = nullptr;
    }
    if (list && !created)
        list->add(m_cursor.block());
    return list != nullptr;
}

QTextList *Builder::listFor(int override, int level, bool &created)
{
    const qint64 key = (qint64(override) << 8) | level;
    // A deeper level starts counting again after an item of this level.
    for (int deeper = level + 1; deeper < 9; ++deeper)
        m_qtLists.remove((qint64(override) << 8) | deeper);
    if (QTextList *list = m_qtLists.value(key))
        return list;
    const auto found = m_overrides.constFind(override);
    if (found == m_overrides.constEnd())
        return nullptr;
    const ListDef *def = nullptr;
    for (const ListDef &d : std::as_const(m_lists)) {
        if (d.id == *found)
            def = &d;
    }
    if (!def)
        return nullptr;
    const ListLevel lvl = level < def->levels.size() ? def->levels.at(level) : ListLevel();
    QTextListFormat format;
    format.setIndent(level + 1);
    format.setProperty(ListStart, lvl.start);
    // \leveltext: a length, then literal text around placeholders \'00..\'08.
    QStringView text(lvl.text);
    if (!text.isEmpty() && text.at(0).unicode() < 32)
        text = text.sliced(1, qMin<qsizetype>(text.at(0).unicode(), text.size() - 1));
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).unicode() < 9) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    // A level whose text holds no number is shown as that text: a bullet.
    const bool bullet = lvl.numberFormat == 23 || (first < 0 && !text.trimmed().isEmpty());
    switch (bullet ? 23 : lvl.numberFormat) {
    case 255:
        return nullptr;
    case 23:
        format.setStyle(bulletStyle(text));
        break;
    case 1: format.setStyle(QTextListFormat::ListUpperRoman); break;
    case 2: format.setStyle(QTextListFormat::ListLowerRoman); break;
    case 3: format.setStyle(QTextListFormat::ListUpperAlpha); break;
    case 4: format.setStyle(QTextListFormat::ListLowerAlpha); break;
    default: format.setStyle(QTextListFormat::ListDecimal); break;
    }
    if (!bullet) {
        format.setNumberPrefix(first > 0 ? text.first(first).toString() : QString());
        format.setNumberSuffix(last >= 0 ? text.sliced(last + 1).toString() : QStringLiteral("."));
    }
    QTextList *list = m_cursor.createList(format);
    m_qtLists.insert(key, list);
    created = true;
    return list;
}

QTextList *Builder::legacyListFor(int numbering, bool &created)
{
    const LegacyNumbering &n = m_legacy.at(numbering);
    const int key = n.kind * 100 + n.style;
    if (m_legacyList && m_legacyListKey == key)
        return m_legacyList;
    QTextListFormat format;
    format.setIndent(n.kind >= 2 ? n.kind - 1 : 1);
    format.setProperty(ListStart, n.start);
    if (n.kind == 1) {
        format.setStyle(bulletStyle(n.before));
    } else {
        format.setStyle(QTextListFormat::Style(n.style));
        format.setNumberPrefix(n.before);
        format.setNumberSuffix(n.after);
    }
    m_legacyList = m_cursor.createList(format);
    m_legacyListKey = key;
    created = true;
    return m_legacyList;
}

QTextCharFormat Builder::charFormat(const CharState &c) const
{
    if (m_charCacheValid && c == m_cachedChar)
        return m_cachedCharFormat;
    QTextCharFormat f;
    const auto font = m_fonts.constFind(c.font);
    if (font != m_fonts.constEnd()) {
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
    if (c.foreground > 0 && c.foreground < m_colors.size() && m_colors.at(c.foreground).isValid())
        f.setForeground(m_colors.at(c.foreground));
    if (c.background > 0 && c.background < m_colors.size() && m_colors.at(c.background).isValid())
        f.setBackground(m_colors.at(c.background));
    if (c.shift == VerticalShift::Super)
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (c.shift == VerticalShift::Sub)
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    if (c.caps)
        f.setFontCapitalization(QFont::AllUppercase);
    else if (c.smallCaps)
        f.setFontCapitalization(QFont::SmallCaps);
    if (c.link > 0 && c.link < m_links.size()) {
        f.setAnchor(true);
        f.setAnchorHref(m_links.at(c.link));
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
    f.setLeftMargin(twipsToPixels(p.leftIndent));
    f.setRightMargin(twipsToPixels(p.rightIndent));
    f.setTextIndent(twipsToPixels(p.firstIndent));
    f.setTopMargin(twipsToPixels(p.spaceBefore));
    f.setBottomMargin(twipsToPixels(p.spaceAfter));
    if (p.lineSpacing > 0 && p.multipleSpacing)
        f.setLineHeight(p.lineSpacing * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
    else if (p.lineSpacing > 0)
        f.setLineHeight(twipsToPixels(p.lineSpacing), QTextBlockFormat::MinimumHeight);
    else if (p.lineSpacing < 0)
        f.setLineHeight(twipsToPixels(-p.lineSpacing), QTextBlockFormat::FixedHeight);
    if (p.pageBreakBefore)
        f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    if (!p.tabs.isEmpty())
        setTabStops(f, p.tabs, p.leftIndent + p.firstIndent);
    return f;
}

void Builder::insertImage(const QImage &image, const QString &name, double width, double height)
{
    flushRun();
    m_runInTable = state().para.inTable;
    placeCursor();
    m_cursor.document()->addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat format;
    format.setName(name);
    format.setWidth(width);
    format.setHeight(height);
    m_cursor.insertImage(format);
    m_paragraphHasContent = true;
}

void Builder::finishDocument()
{
    if (m_finished)
        return;
    m_finished = true;
    flushRun();
    if (m_paragraphHasContent)
        applyParagraph();
    if (m_table)
        leaveTable();
    // The last paragraph end of the input is dropped only at the end of the
    // document (a whole document read into an empty editor gains no empty
    // paragraph); anywhere else it separates the text from what follows.
    if (m_needBlock && !m_cursor.atEnd())
        m_cursor.insertBlock();
    m_needBlock = false;
}

} // namespace rtf

// Control words that change the destination, the character or the paragraph
// state, or put a break or a special character into the text.

#include "editor/rtf/RtfBuilder.h"

#include <QTextCharFormat>

namespace rtf {

namespace {

// The token's numeric parameter, or the given fallback when the word carries none; \fs alone reads
// as 24 through param(t, 24).
int param(const Token &t, int absent) { return t.hasParam ? t.param : absent; }
// A bare word such as \b switches the property on, and only an explicit zero (\b0) switches it
// off; any other number, even negative, counts as on.
bool toggle(const Token &t) { return !t.hasParam || t.param != 0; }

// Lengths in twips beyond a few metres are noise; clamping keeps every later
// computation in range.
units::Twips twips(const Token &t) { return units::Twips(qBound(-0x7FFFF, param(t, 0), 0x7FFFF)); }

} // namespace

// Works on the innermost group's frame, so a destination or close action set here lasts until that
// group closes. Returns false for words it does not know and for words met where they do not
// belong (\leveltext outside the list table, \pn or \pict outside text), leaving those to the
// caller.
bool Builder::handleDestination(Kw kw, const Token &token)
{
    Frame &frame = m_stack.back();
    GroupState &s = frame.state;
    switch (kw) {
    case Kw::Rtf:
        return true;
    case Kw::Ansi: m_ansiCodePage = 1252; invalidateCaches(); return true;
    case Kw::Mac: m_ansiCodePage = 10000; invalidateCaches(); return true;
    case Kw::Pc: m_ansiCodePage = 437; invalidateCaches(); return true;
    case Kw::Pca: m_ansiCodePage = 850; invalidateCaches(); return true;
    case Kw::AnsiCodePage:
        // An \ansicpg without a positive parameter, or naming a page isKnownCodePage rejects,
        // keeps the current page: \ansi then \ansicpg0 still reads as 1252.
        if (token.hasParam && token.param > 0 && isKnownCodePage(token.param))
            m_ansiCodePage = token.param;
        invalidateCaches();
        return true;
    case Kw::DefaultFont:
        m_fonts.setDefaultFont(param(token, 0));
        // Only a group whose font is still unset (negative) takes the new default; a font already
        // chosen by \f stays.
        if (s.chr.font < 0)
            s.chr.font = m_fonts.defaultFont();
        return true;
    case Kw::Uc:
        s.unicodeSkip = qBound(0, param(token, 1), 255);
        return true;
    case Kw::SkipDestination:
    case Kw::NoNestTables:
    case Kw::NonShapePicture:
        s.destination = Destination::Skip;
        return true;
    case Kw::Footnote:
        // The counter rises here, after the mark that precedes the note has already been written;
        // see the \chftn case below for the numbering.
        ++m_footnotes; // notes are left out; their marks keep their numbers
        s.destination = Destination::Skip;
        return true;
    case Kw::Upr:
    case Kw::Object:
    case Kw::Shape:
        s.destination = Destination::SkipUnlessResult;
        return true;
    case Kw::Ud:
    case Kw::Result:
    case Kw::ShapeResult:
    case Kw::ShapePicture:
        s.destination = Destination::Text;
        return true;
    case Kw::FontTable:
        s.destination = Destination::FontTable;
        // The close action on this frame lets the font table finish its last entry when the group
        // ends.
        frame.onClose = CloseAction::EndFontEntry;
        return true;
    case Kw::ColorTable:
        s.destination = Destination::ColorTable;
        // start() clears the colour table's default entry, so the group's own entries replace it
        // from index 0.
        m_colors.start();
        invalidateCaches();
        return true;
    case Kw::ListTable:
        s.destination = Destination::ListTable;
        return true;
    case Kw::ListOverrideTable:
        s.destination = Destination::ListOverrideTable;
        return true;
    case Kw::LevelText:
        // \leveltext is taken only while the state is still in the list table itself; anywhere
        // else it is left to the caller.
        if (s.destination != Destination::ListTable)
            return false;
        s.destination = Destination::ListLevelText;
        return true;
    case Kw::LegacyText:
    case Kw::ListText:
        // The label as text for readers without lists. It is left out even
        // when no list can be made of the paragraph, as other readers do.
        s.destination = Destination::Skip;
        return true;
    case Kw::LegacyNumbering:
        // \pn counts only in body text; its group's close runs EndNumbering to finish what
        // startNumbering began.
        if (s.destination != Destination::Text)
            return false;
        s.para.legacyNumbering = m_lists.startNumbering();
        s.destination = Destination::LegacyNumbering;
        frame.onClose = CloseAction::EndNumbering;
        return true;
    case Kw::LegacyTextAfter:
    case Kw::LegacyTextBefore:
        if (s.destination != Destination::LegacyNumbering)
            return false;
        // The flag is true for \pntxta (text after the number) and false for \pntxtb (text before
        // it).
        m_lists.startNumberingText(kw == Kw::LegacyTextAfter);
        s.destination = Destination::LegacyNumberText;
        return true;
    case Kw::Field:
        // Each field pushes an instruction slot that EndField pops when the group closes, so
        // nested fields each read their own instruction.
        m_fields.start();
        frame.onClose = CloseAction::EndField;
        return true;
    case Kw::FieldInstruction:
        s.destination = Destination::FieldInstruction;
        return true;
    case Kw::FieldResult:
        s.destination = Destination::Text;
        // A result that is no link gets 0 and keeps whatever link the text already carried; only a
        // HYPERLINK result overrides it.
        if (const int link = m_fields.startResult())
            s.chr.link = link;
        return true;
    case Kw::Picture:
        if (s.destination != Destination::Text)
            return false;
        s.destination = Destination::Picture;
        m_picture.start();
        frame.onClose = CloseAction::EndPicture;
        return true;
    default:
        return false;
    }
}

// Changes the character properties of the current group's state; each case either sets one
// property or, for \plain, resets them all.
bool Builder::handleCharacterWord(Kw kw, const Token &token)
{
    CharState &c = state().chr;
    switch (kw) {
    case Kw::Plain:
        // \plain clears every property and then gives the document's default font rather than
        // leaving the font unset.
        c = CharState();
        c.font = m_fonts.defaultFont();
        return true;
    case Kw::Bold: c.bold = toggle(token); return true;
    case Kw::Italic: c.italic = toggle(token); return true;
    case Kw::Underline:
        c.underline = toggle(token) ? QTextCharFormat::SingleUnderline : QTextCharFormat::NoUnderline;
        return true;
    case Kw::UnderlineWord:
    // Word, double and thick underlines all read as a single underline.
    case Kw::UnderlineDouble:
    case Kw::UnderlineThick:
        c.underline = toggle(token) ? QTextCharFormat::SingleUnderline : QTextCharFormat::NoUnderline;
        return true;
    case Kw::UnderlineDotted:
        c.underline = toggle(token) ? QTextCharFormat::DotLine : QTextCharFormat::NoUnderline;
        return true;
    case Kw::UnderlineDash:
        c.underline = toggle(token) ? QTextCharFormat::DashUnderline : QTextCharFormat::NoUnderline;
        return true;
    case Kw::UnderlineWave:
        c.underline = toggle(token) ? QTextCharFormat::WaveUnderline : QTextCharFormat::NoUnderline;
        return true;
    case Kw::UnderlineNone: c.underline = QTextCharFormat::NoUnderline; return true;
    case Kw::Strike:
    case Kw::StrikeDouble: c.strike = toggle(token); return true;
    case Kw::FontSize: {
        const int size = param(token, 24);
        // An absent, zero or negative size gives 24 half-points (12 points); larger sizes are
        // capped, so \fs5000 becomes 3276.
        c.halfPoints = size <= 0 ? 24 : qMin(size, 3276); // up to 1638 points
        return true;
    }
    case Kw::Font: c.font = param(token, 0); return true;
    // A negative index is raised to 0, which ColorTable::at reads as the automatic colour.
    case Kw::ForeColor: c.foreground = qMax(0, param(token, 0)); return true;
    case Kw::Highlight:
    // \highlight and \cb both set the same background index.
    case Kw::BackColor: c.background = qMax(0, param(token, 0)); return true;
    case Kw::Super: c.shift = VerticalShift::Super; return true;
    case Kw::Sub: c.shift = VerticalShift::Sub; return true;
    case Kw::NoSuperSub: c.shift = VerticalShift::None; return true;
    case Kw::Up:
        c.shift = param(token, 6) > 0 ? VerticalShift::Super : VerticalShift::None;
        return true;
    case Kw::Down:
        c.shift = param(token, 6) > 0 ? VerticalShift::Sub : VerticalShift::None;
        return true;
    case Kw::Caps: c.caps = toggle(token); return true;
    case Kw::SmallCaps: c.smallCaps = toggle(token); return true;
    case Kw::Hidden: c.hidden = toggle(token); return true;
    default:
        return false;
    }
}

bool Builder::handleParagraphWord(Kw kw, const Token &token)
{
    ParaState &p = state().para;
    switch (kw) {
    case Kw::Pard:
        // \pard restores every paragraph property at once, tabs, list and table membership
        // included.
        p = ParaState();
        return true;
    case Kw::AlignLeft: p.alignment = 0; return true;
    case Kw::AlignCentre: p.alignment = 1; return true;
    case Kw::AlignRight: p.alignment = 2; return true;
    case Kw::AlignJustify: p.alignment = 3; return true;
    case Kw::FirstIndent: p.firstIndent = twips(token); return true;
    case Kw::LeftIndent: p.leftIndent = twips(token); return true;
    case Kw::RightIndent: p.rightIndent = twips(token); return true;
    case Kw::SpaceBefore: p.spaceBefore = twips(token); return true;
    case Kw::SpaceAfter: p.spaceAfter = twips(token); return true;
    case Kw::LineSpacing: p.lineSpacing = twips(token); return true;
    // \slmult alone counts as 1; only \slmult0 makes the \sl value an exact spacing.
    case Kw::LineMultiple: p.multipleSpacing = param(token, 1) != 0; return true;
    case Kw::PageBreakBefore: p.pageBreakBefore = toggle(token); return true;
    case Kw::KeepWithNext: p.keepWithNext = toggle(token); return true;
    case Kw::ListOverrideNumber: p.listOverride = qMax(0, param(token, 0)); return true;
    // List levels are clamped to 0–8, nine levels in all.
    case Kw::ListLevelNumber: p.listLevel = qBound(0, param(token, 0), 8); return true;
    // Tab kind and leader words are only held in the paragraph state until the next \tx or \tb
    // makes a stop of them.
    case Kw::TabRight: p.tabType = QTextOption::RightTab; return true;
    case Kw::TabCentre: p.tabType = QTextOption::CenterTab; return true;
    case Kw::TabDecimal: p.tabType = QTextOption::DelimiterTab; return true;
    case Kw::LeaderDots: p.tabLeader = quint8(TabLeader::Dots); return true;
    case Kw::LeaderMiddleDots: p.tabLeader = quint8(TabLeader::MiddleDots); return true;
    case Kw::LeaderHyphens: p.tabLeader = quint8(TabLeader::Hyphens); return true;
    case Kw::LeaderUnderline: p.tabLeader = quint8(TabLeader::Underline); return true;
    case Kw::LeaderThick: p.tabLeader = quint8(TabLeader::ThickLine); return true;
    case Kw::LeaderEquals: p.tabLeader = quint8(TabLeader::Equals); return true;
    case Kw::TabPosition: addTabStop(p, twips(token), false); return true;
    case Kw::BarTab: addTabStop(p, twips(token), true); return true;
    default:
        return false;
    }
}

// \tx and \tb close a stop's definition: the kind and leader words before
// them belong to it alone.
void Builder::addTabStop(ParaState &p, units::Twips position, bool bar)
{
    // A bar stop ignores any pending kind and leader: it is always left aligned with no leader.
    // With \tqr\tldot\tx720\tx1440, the stop at 720 is right aligned with dots and the one at 1440
    // is plain left.
    const TabStop stop{position, bar ? QTextOption::LeftTab : QTextOption::TabType(p.tabType),
                       bar ? TabLeader::None : TabLeader(p.tabLeader), bar};
    // Clearing the pending kind and leader also happens after a bar stop, so words before \tb
    // never reach the next \tx.
    p.tabType = 0;
    p.tabLeader = 0;
    insertTabStop(p.tabs, stop); // past MaxTabStops a paragraph takes no more
}

bool Builder::handleTableWord(Kw kw, const Token &token)
{
    ParaState &p = state().para;
    switch (kw) {
    case Kw::InTable:
        p.inTable = true;
        // \intbl without \itap means the outer table; a depth already set by \itap is kept.
        if (p.tableDepth == 0)
            p.tableDepth = 1;
        return true;
    case Kw::TableDepth:
        // \itap alone means 1; \itap0 leaves the table, since inTable follows the clamped depth.
        p.tableDepth = qBound(0, param(token, 1), 64);
        p.inTable = p.tableDepth > 0;
        return true;
    case Kw::NestTableProperties:
        // Holds a nested row's properties; some writers put the nested cells'
        // text in it too, so it is read, not skipped.
        p.tableDepth = qMax(p.tableDepth, 2);
        return true;
    case Kw::RowDefaults:
        // Nested tables are read into the enclosing cell: only outer rows count.
        if (state().destination == Destination::Text && p.tableDepth < 2)
            m_tables.clearCellEdges();
        return true;
    case Kw::CellRight:
        if (state().destination == Destination::Text && p.tableDepth < 2)
            m_tables.addCellEdge(twips(token).value());
        return true;
    default:
        return false;
    }
}

bool Builder::handleBreakWord(Kw kw)
{
    switch (kw) {
    case Kw::Par:
    case Kw::Sect:
    case Kw::Page:
    case Kw::NestCell:
    case Kw::NestRow:
        // Section, page, nested cell and nested row breaks all end the paragraph as \par does, so
        // nested cells become paragraphs of the enclosing cell.
        endParagraph();
        return true;
    case Kw::Cell:
        endCell();
        return true;
    case Kw::Row:
        endRow();
        return true;
    case Kw::FootnoteMark:
        // A mark is written before its \footnote raises the count: the first mark reads "1" while
        // the count is 0, and after that note the next mark reads "2".
        emitString(QString::number(m_footnotes + 1));
        return true;
    default:
        break;
    }
    // Each remaining word maps to one UTF-16 unit; a word not listed returns false with nothing
    // written.
    char16_t c = 0;
    switch (kw) {
    case Kw::EmDash: c = u'\u2014'; break;
    case Kw::EnDash: c = u'\u2013'; break;
    case Kw::Bullet: c = u'\u2022'; break;
    case Kw::LeftQuote: c = u'\u2018'; break;
    case Kw::RightQuote: c = u'\u2019'; break;
    case Kw::LeftDoubleQuote: c = u'\u201C'; break;
    case Kw::RightDoubleQuote: c = u'\u201D'; break;
    case Kw::EnSpace: c = u'\u2002'; break;
    case Kw::EmSpace: c = u'\u2003'; break;
    case Kw::QmSpace: c = u'\u2005'; break;
    case Kw::ZeroWidthJoiner: c = u'\u200D'; break;
    case Kw::ZeroWidthNonJoiner: c = u'\u200C'; break;
    case Kw::Tab: c = u'\t'; break;
    case Kw::Line: c = u'\u2028'; break; // a line break inside the paragraph
    default: return false;
    }
    // The single unit is written as a one-character view, through the same path as the footnote
    // number above.
    emitString(QStringView(&c, 1));
    return true;
}

} // namespace rtf

/*
 * Builds QTextLists from two kinds of RTF numbering. word() and levelText() fill list definitions
 * and the \ls-to-\listid overrides. startNumbering(), numberingWord() and numberingText() record
 * older \pn numberings by index. apply() is then called for each paragraph: it finds the list that
 * the paragraph's override or numbering names and creates it on first use. Created lists are
 * cached, so later paragraphs of the same list join the same QTextList and keep counting.
 */
#include "editor/rtf/RtfListTable.h"

#include "editor/rtf/RtfProperties.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextList>

namespace rtf {

namespace {

// These caps bound memory on hostile input: further \list, \listlevel and \ls words are accepted
// but ignored.
constexpr qsizetype MaxLists = 4096;
constexpr qsizetype MaxLevels = 9;

// The first character that names a known sign decides the style, and text with none of them gives
// a disc. For example, "o" gives a circle and "§" gives a square.
QTextListFormat::Style bulletStyle(QStringView text)
{
    for (const QChar c : text) {
        switch (c.unicode()) {
        // Qt draws three bullets; a level's own sign is shown as the nearest:
        // open and dash-like signs (a second level's usual "o", "◦", "–",
        // "⁃") as the open circle.
        case u'o': case 0x25E6: case 0x25CB: case u'-': case 0x2013: case 0x2043: case 0x2212:
            return QTextListFormat::ListCircle;
        case 0xF0A7: case 0x00A7: case 0x25AA: case 0xF06E: case 0x25A0:
            return QTextListFormat::ListSquare;
        default: break;
        }
    }
    return QTextListFormat::ListDisc;
}

} // namespace

// The level that value words modify is always the last level of the last list read, so \levelnfc
// and \levelstartat apply to the \listlevel that most recently opened.
bool ListTable::word(Kw kw, const Token &token, bool inListTable)
{
    const int value = token.hasParam ? token.param : 0;
    Level *level = nullptr;
    if (!m_lists.isEmpty() && !m_lists.back().levels.isEmpty())
        level = &m_lists.back().levels.back();
    switch (kw) {
    case Kw::List:
        // A \list inside the override table is not a definition, so it is only appended within the
        // list table.
        if (inListTable && m_lists.size() < MaxLists)
            m_lists.append(Definition());
        return true;
    case Kw::ListLevel:
        if (!m_lists.isEmpty() && m_lists.back().levels.size() < MaxLevels)
            m_lists.back().levels.append(Level());
        return true;
    case Kw::LevelNumberFormat:
    case Kw::LevelNumberFormatN:
        if (level)
            level->numberFormat = value;
        return true;
    case Kw::LevelStart:
        if (level)
            level->start = qBound(0, value, 0x7FFF);
        return true;
    case Kw::ListId:
        if (inListTable) {
            if (!m_lists.isEmpty())
                m_lists.back().id = value;
        } else {
            // In the override table, \listid comes before \ls and is held under key -1 until the
            // \ls number arrives. For example, {\listoverride\listid7\ls3} leaves m_overrides[3] =
            // 7.
            m_overrides.insert(-1, value); // the override being read
        }
        return true;
    case Kw::ListOverride:
        // Each new override drops the pending id, so an \ls without its own \listid is not given
        // the previous override's id.
        m_overrides.remove(-1);
        return true;
    case Kw::ListOverrideNumber:
        if (!inListTable && m_overrides.contains(-1) && m_overrides.size() < MaxLists)
            m_overrides.insert(value, m_overrides.value(-1));
        return true;
    default:
        return false;
    }
}

void ListTable::levelText(QStringView text)
{
    if (!m_lists.isEmpty() && !m_lists.back().levels.isEmpty() && m_lists.back().levels.back().text.size() < 256)
        m_lists.back().levels.back().text += text;
}

int ListTable::startNumbering()
{
    m_legacy.append(LegacyNumbering());
    // m_legacy starts with one default element, so the indices handed out here start at 1; a
    // paragraph's legacyNumbering of 0 therefore means "none".
    m_legacyCurrent = int(m_legacy.size()) - 1;
    return m_legacyCurrent;
}

bool ListTable::numberingWord(Kw kw, const Token &token)
{
    LegacyNumbering &n = m_legacy[m_legacyCurrent];
    switch (kw) {
    case Kw::LegacyBullet:
        n.kind = 1;
        n.style = QTextListFormat::ListDisc;
        return true;
    case Kw::LegacyBody: n.kind = 0; return true;
    // \pnlvl1 to \pnlvl9 give kinds 2 to 10, above the body (0) and bullet (1) kinds. Out-of-range
    // levels are clamped first, so \pnlvl12 gives 10.
    case Kw::LegacyLevel: n.kind = 1 + qBound(1, token.param, 9); return true;
    case Kw::LegacyDecimal: n.style = QTextListFormat::ListDecimal; return true;
    case Kw::LegacyUpperLetter: n.style = QTextListFormat::ListUpperAlpha; return true;
    case Kw::LegacyLowerLetter: n.style = QTextListFormat::ListLowerAlpha; return true;
    case Kw::LegacyUpperRoman: n.style = QTextListFormat::ListUpperRoman; return true;
    case Kw::LegacyLowerRoman: n.style = QTextListFormat::ListLowerRoman; return true;
    case Kw::LegacyStart: n.start = qBound(0, token.param, 0x7FFF); return true;
    // The bullet font is accepted so that the caller does not treat it as a character word, but it
    // is not stored.
    case Kw::LegacyFont: return true;
    default: return false;
    }
}

void ListTable::numberingText(QStringView text)
{
    LegacyNumbering &n = m_legacy[m_legacyCurrent];
    QString &target = n.inAfter ? n.after : n.before;
    if (target.size() < 64)
        target += text;
}

bool ListTable::apply(const ParaState &p, QTextCursor &cursor)
{
    bool created = false;
    QTextList *list = nullptr;
    if (p.listOverride > 0) {
        list = listFor(cursor, p.listOverride, p.listLevel, created);
        // Both of these branches end any running \pn list, so a later \pn paragraph starts a new
        // list instead of continuing one that was interrupted.
        m_legacyList = nullptr;
    } else if (p.legacyNumbering > 0) {
        list = legacyListFor(cursor, p.legacyNumbering, created);
    } else {
        m_legacyList = nullptr;
    }
    // createList has already made the block the list's first item; only a reused list needs the
    // block added.
    if (list && !created)
        list->add(cursor.block());
    return list != nullptr;
}

QTextList *ListTable::listFor(QTextCursor &cursor, int override, int level, bool &created)
{
    // The level sits in the low 8 bits. For example, \ls2 at level 1 gives (2 << 8) | 1 = 513.
    const qint64 key = (qint64(override) << 8) | level;
    // A deeper level starts counting again after an item of this level.
    for (int deeper = level + 1; deeper < 9; ++deeper)
        m_qtLists.remove((qint64(override) << 8) | deeper);
    // A cached list continues its numbering; the loop above has just dropped the deeper levels, so
    // they restart at their next item.
    if (QTextList *list = m_qtLists.value(key))
        return list;
    const auto found = m_overrides.constFind(override);
    if (found == m_overrides.constEnd())
        return nullptr;
    const Definition *def = nullptr;
    // The loop does not stop at the first match, so with duplicate ids the last definition wins.
    for (const Definition &d : std::as_const(m_lists)) {
        if (d.id == *found)
            def = &d;
    }
    if (!def)
        return nullptr;
    // A level the definition lacks falls back to a default Level: decimal, starting at 1, with no
    // text.
    const Level lvl = level < def->levels.size() ? def->levels.at(level) : Level();
    QTextListFormat format;
    format.setIndent(level + 1);
    format.setProperty(ListStart, lvl.start);
    // \leveltext: a length, then literal text around placeholders \'00..\'08.
    QStringView text(lvl.text);
    // The first character is a length when it is below 32, and the slice never runs past the text.
    // For example, "\'03(\'00)" gives "(\'00)".
    if (!text.isEmpty() && text.at(0).unicode() < 32)
        text = text.sliced(1, qMin<qsizetype>(text.at(0).unicode(), text.size() - 1));
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Values 0 to 8 are level-number placeholders. first and last bracket them, so the literal
        // text before and after them becomes the prefix and suffix.
        if (text.at(i).unicode() < 9) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    // A level whose text holds no number is shown as that text: a bullet.
    const bool bullet = lvl.numberFormat == 23 || (first < 0 && !text.trimmed().isEmpty());
    // Format 23 is the value the bullet flag above uses, and 255 makes no list at all; any other
    // unlisted format is shown as decimal.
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
        // With "(\'00)" the prefix is "(" and the suffix is ")". A "." suffix is used only when
        // the text holds no placeholder.
        format.setNumberSuffix(last >= 0 ? text.sliced(last + 1).toString() : QStringLiteral("."));
    }
    QTextList *list = cursor.createList(format);
    m_qtLists.insert(key, list);
    created = true;
    return list;
}

QTextList *ListTable::legacyListFor(QTextCursor &cursor, int numbering, bool &created)
{
    const LegacyNumbering &n = m_legacy.at(numbering);
    // QTextListFormat styles are small negative numbers, so kinds 100 apart never collide. For
    // example, a bullet with a disc gives 1 × 100 + (−1) = 99.
    const int key = n.kind * 100 + n.style;
    // Only one \pn list runs at a time; a paragraph with a different kind or style replaces it
    // with a new list.
    if (m_legacyList && m_legacyListKey == key)
        return m_legacyList;
    QTextListFormat format;
    // Outline kinds 2 to 10 give indents 1 to 9; the body and bullet kinds indent once.
    format.setIndent(n.kind >= 2 ? n.kind - 1 : 1);
    format.setProperty(ListStart, n.start);
    if (n.kind == 1) {
        // A bullet's sign is taken from its \pntxtb text.
        format.setStyle(bulletStyle(n.before));
    } else {
        format.setStyle(QTextListFormat::Style(n.style));
        format.setNumberPrefix(n.before);
        format.setNumberSuffix(n.after);
    }
    m_legacyList = cursor.createList(format);
    m_legacyListKey = key;
    created = true;
    return m_legacyList;
}

} // namespace rtf

#pragma once
// Lists: the list table ({\*\listtable}) and its overrides
// ({\*\listoverridetable}), the older paragraph numbering ({\*\pn ...}),
// and the document's QTextLists made from them, so that paragraphs of one
// list join one QTextList.

#include "editor/rtf/RtfKeywords.h"
#include "editor/rtf/RtfState.h"
#include "editor/rtf/RtfTokenizer.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QTextListFormat>

class QTextCursor;
class QTextList;

namespace rtf {

class ListTable {
public:
    // A control word inside the list table (inListTable) or the override
    // table; false for a word that is not the list's own (\f of a level
    // names the bullet's font: a character word).
    bool word(Kw kw, const Token &token, bool inListTable);
    // The text of the level being read ({\leveltext}).
    void levelText(QStringView text);

    // A {\*\pn} group begins: its number, for the paragraph state.
    int startNumbering();
    // A control word of that group; false for one it does not know.
    bool numberingWord(Kw kw, const Token &token);
    // {\pntxtb} or {\pntxta} begins, and its text.
    void startNumberingText(bool after) { m_legacy[m_legacyCurrent].inAfter = after; }
    void numberingText(QStringView text);

    // Makes the cursor's block an item of the list the paragraph names, if
    // any; false when it names none that can be made.
    bool apply(const ParaState &para, QTextCursor &cursor);

private:
    struct Level {
        int numberFormat = 0; // \levelnfc
        int start = 1;
        QString text;         // \leveltext: length, literal text and placeholders
    };
    struct Definition {
        int id = 0;
        QList<Level> levels;
    };
    struct LegacyNumbering {
        int kind = 0; // 0 numbered body, 1 bullet, 2..10 outline levels
        int style = int(QTextListFormat::ListDecimal);
        int start = 1;
        QString before, after;
        bool inAfter = false;
    };

    QTextList *listFor(QTextCursor &cursor, int override, int level, bool &created);
    QTextList *legacyListFor(QTextCursor &cursor, int numbering, bool &created);

    QList<Definition> m_lists;
    QHash<int, int> m_overrides; // \ls number -> \listid; -1 the override being read
    QList<LegacyNumbering> m_legacy{LegacyNumbering()};
    int m_legacyCurrent = 0;     // the \pn definition being read

    // The document's lists: by \ls and level, and the one older numbering
    // that is running.
    QHash<qint64, QTextList *> m_qtLists;
    QTextList *m_legacyList = nullptr;
    int m_legacyListKey = -1;
};

} // namespace rtf

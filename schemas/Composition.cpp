#include "schemas/Composition.h"

#include "editor/PageLayout.h"
#include "editor/RichEdit.h"
#include "store/Blob.h"
#include "store/SnippetRows.h"
#include "store/Tables.h"
#include "store/TextUtils.h"
#include "store/mojeDB.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

DatabaseSnippetSource::DatabaseSnippetSource() : m_query(NewQuery()) {}

DatabaseSnippetSource::~DatabaseSnippetSource() = default;

SnippetTextSource::Status DatabaseSnippetSource::read(const QString &key, QByteArray &rtf)
{
    rtf.clear();
    if (!RunQuery(*m_query, QString::fromLatin1(Sql::SnippetContent), {key}))
        return Status::Failed;
    if (m_query->recordCount() == 0)
        return Status::Missing;
    try {
        rtf = FieldToText(m_query->fieldByName(QStringLiteral("wycinek")));
    } catch (const StoreError &error) {
        // The row exists: dropping its entry would lose it from the schema
        // at the next save. Show why it is empty and keep it.
        ReportFailure(QStringLiteral("Nie mogę odczytać wycinka „%1”; w dokumencie zostaje pusty.")
                          .arg(SnippetTitleForMessage(key))
                      + u'\r' + error.text());
        rtf.clear();
    }
    return Status::Found;
}


namespace {

// Puts the counter right after the "§" that opens the snippet at start; the
// digits take the format of the sign. Returns how many digits went in.
int numberSnippet(QTextDocument &doc, int start, int counter)
{
    const QString digits = QString::number(counter);
    QTextCursor cursor(&doc);
    cursor.setPosition(start + 1);
    cursor.insertText(digits);
    return int(digits.size());
}

// A numbered snippet's heading is not left alone at the foot of a printed
// page: its "§" line keeps with the next paragraph, and when that line holds
// only the sign, its number and punctuation, the title line under it (if
// the snippet has one) keeps with the text too.
void keepHeadingWithText(QTextDocument &doc, const SnippetRange &range)
{
    static const QRegularExpression bareSign(QStringLiteral("^§\\s*\\d*[\\s.):]*$"));
    const QTextBlock heading = doc.findBlock(range.start);
    QTextCursor cursor(heading);
    pagelayout::SetKeepWithNext(cursor);
    const QTextBlock title = heading.next();
    if (bareSign.match(heading.text()).hasMatch() && title.isValid()
        && title.position() <= range.start + range.length) {
        QTextCursor titleCursor(title);
        pagelayout::SetKeepWithNext(titleCursor);
    }
}

// Appends one snippet; returns its range. Text that is neither RTF nor plain
// text is reported and composes as nothing.
SnippetRange appendSnippet(RichEdit &document, const QByteArray &rtf)
{
    SnippetRange range;
    range.start = document.textLength();
    try {
        document.appendRtf(rtf);
    } catch (const RichEditError &error) {
        ReportFailure(error.text());
        document.appendRtf(QByteArray());
    }
    // appendRtf ends every snippet with a paragraph mark of its own, which
    // is not part of the snippet's text.
    range.length = document.textLength() - range.start - 1;
    return range;
}

} // namespace

CompositionResult ComposeSnippets(RichEdit &document, const QStringList &keys, SnippetTextSource &source)
{
    CompositionResult result;
    QTextDocument &doc = *document.document();
    const bool undoWas = doc.isUndoRedoEnabled();
    doc.setUndoRedoEnabled(false);

    QStringList list = keys;
    for (int i = 0; i < list.size();) {
        QByteArray rtf;
        const auto status = source.read(list.at(i), rtf);
        if (status == SnippetTextSource::Status::Failed) {
            result.complete = false;
            break;
        }
        if (status == SnippetTextSource::Status::Missing) {
            list.removeAt(i);
            result.removedRows.append(i);
            continue;
        }
        SnippetRange range = appendSnippet(document, rtf);
        if (range.length > 0 && doc.characterAt(range.start) == SectionSign) {
            range.length += numberSnippet(doc, range.start, ++result.numbered);
            keepHeadingWithText(doc, range);
        }
        result.ranges.append(range);
        ++i;
    }

    doc.setUndoRedoEnabled(undoWas);
    doc.setModified(false);
    return result;
}

QStringList KeysAfter(QStringList keys, const QList<int> &removedRows)
{
    for (int row : removedRows)
        if (row >= 0 && row < keys.size())
            keys.removeAt(row);
    return keys;
}

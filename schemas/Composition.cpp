#include "schemas/Composition.h"

#include "editor/PageLayout.h"
#include "editor/RichEdit.h"
#include "editor/RichTextOps.h"
#include "store/Blob.h"
#include "store/Compression.h"
#include "store/ContentCache.h"
#include "store/SnippetContents.h"
#include "store/SnippetRows.h"
#include "store/Tables.h"
#include "store/TextUtils.h"
#include "store/mojeDB.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

void reportUnreadable(const QString &title, const QString &why)
{
    // The row exists: dropping its entry would lose it from the schema at
    // the next save. Show why it is empty and keep it.
    ReportFailure(QStringLiteral("Nie mogę odczytać wycinka „%1”; w dokumencie zostaje pusty.").arg(title) + u'\r'
                  + why);
}

} // namespace

DatabaseSnippetSource::DatabaseSnippetSource(const SnippetRecords &known)
    : m_contents(std::make_unique<SnippetContents>(SharedContentCache()))
{
    m_contents->adopt(known);
}

DatabaseSnippetSource::~DatabaseSnippetSource() = default;

bool DatabaseSnippetSource::prefetch(const QStringList &keys) { return m_contents->fetch(keys); }

SnippetTextSource::Status DatabaseSnippetSource::read(const QString &key, QByteArray &rtf)
{
    rtf.clear();
    if (!m_contents->row(key) && !m_contents->fetch({key}))
        return Status::Failed;
    const SnippetRecord *row = m_contents->row(key);
    if (!row)
        return Status::Missing;
    if (!row->failure.isEmpty()) {
        reportUnreadable(row->title, row->failure);
        return Status::Found;
    }
    try {
        rtf = row->stored;
        InflateStream(rtf);
    } catch (const StoreError &error) {
        reportUnreadable(row->title, error.text());
        rtf.clear();
    }
    return Status::Found;
}

PerKeySnippetSource::PerKeySnippetSource() : m_query(NewQuery()) {}

PerKeySnippetSource::~PerKeySnippetSource() = default;

SnippetTextSource::Status PerKeySnippetSource::read(const QString &key, QByteArray &rtf)
{
    rtf.clear();
    if (!RunQuery(*m_query, QString::fromLatin1(Sql::SnippetContent), {key}))
        return Status::Failed;
    if (m_query->recordCount() == 0)
        return Status::Missing;
    try {
        rtf = FieldToText(m_query->fieldByName(QStringLiteral("wycinek")));
    } catch (const StoreError &error) {
        reportUnreadable(SnippetTitleForMessage(key), error.text());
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

// Appends one snippet at the end of the document the cursor is in; returns
// its range. Text that is neither RTF nor plain text is reported and
// composes as nothing.
SnippetRange appendSnippet(QTextCursor &cursor, const QByteArray &rtf)
{
    const QTextDocument &doc = *cursor.document();
    SnippetRange range;
    range.start = richtext::textLength(doc);
    try {
        RichEdit::appendRtfAt(cursor, rtf);
    } catch (const RichEditError &error) {
        ReportFailure(error.text());
        RichEdit::appendRtfAt(cursor, QByteArray());
    }
    // appendRtf ends every snippet with a paragraph mark of its own, which
    // is not part of the snippet's text.
    range.length = richtext::textLength(doc) - range.start - 1;
    return range;
}

} // namespace

CompositionResult ComposeSnippets(RichEdit &document, const QStringList &keys, SnippetTextSource &source,
                                  const CompositionProgressFn &progress)
{
    CompositionResult result;
    QStringList list = keys;
    if (!source.prefetch(list))
        result.complete = false;
    // Built apart and shown when complete: an editor on screen would lay
    // out every snippet as it arrives.
    document.rebuildContent([&](QTextCursor &cursor) {
        QTextDocument &doc = *cursor.document();
        for (int i = 0; result.complete && i < list.size();) {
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
            SnippetRange range = appendSnippet(cursor, rtf);
            if (range.length > 0 && doc.characterAt(range.start) == SectionSign) {
                range.length += numberSnippet(doc, range.start, ++result.numbered);
                keepHeadingWithText(doc, range);
            }
            result.ranges.append(range);
            ++i;
            if (progress)
                progress(i, int(list.size()));
        }
    });
    return result;
}

QStringList KeysAfter(QStringList keys, const QList<int> &removedRows)
{
    for (int row : removedRows)
        if (row >= 0 && row < keys.size())
            keys.removeAt(row);
    return keys;
}

#include "editor/DocumentFields.h"

#include <QHash>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <optional>

namespace fields {

namespace {

bool isNameChar(QChar c)
{
    // Marks too: a Polish letter may come as a base letter and its accent.
    return c.isLetter() || c.isDigit() || c.isMark() || c == u' ' || c == QChar::Nbsp || c == u'-' || c == u'_'
           || c == u'.';
}

// Line and paragraph breaks, control characters and the characters Qt
// stands for frames and objects end a marker.
bool breaksLine(QChar c)
{
    switch (c.category()) {
    case QChar::Other_Control:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return (c.unicode() >= 0xFDD0 && c.unicode() <= 0xFDEF) || c == QChar::ObjectReplacementCharacter;
    }
}

bool isDefaultChar(QChar c) { return c != u'{' && c != u'}' && !breaksLine(c); }

} // namespace

QList<Marker> MarkersInText(QStringView text)
{
    QList<Marker> found;
    const qsizetype n = text.size();
    qsizetype from = 0;
    while (true) {
        const qsizetype open = text.indexOf(u"{{", from);
        if (open < 0)
            break;
        from = open + 1;
        if (open > 0 && text[open - 1] == u'{')
            continue; // a longer run of braces
        qsizetype i = open + 2;
        while (i < n && isNameChar(text[i]))
            ++i;
        const QStringView name = text.sliced(open + 2, i - open - 2).trimmed();
        QStringView defaultValue;
        if (i < n && text[i] == u'|') {
            const qsizetype first = ++i;
            while (i < n && isDefaultChar(text[i]))
                ++i;
            defaultValue = text.sliced(first, i - first).trimmed();
        }
        if (i + 1 >= n || text[i] != u'}' || text[i + 1] != u'}' || (i + 2 < n && text[i + 2] == u'}'))
            continue;
        if (name.isEmpty() || name.size() > MaxNameLength || defaultValue.size() > MaxDefaultLength)
            continue;
        found.append({int(open), int(i + 2 - open), name.toString(), defaultValue.toString()});
        from = i + 2;
    }
    return found;
}

// The raw text has one character per document position, paragraph
// separators included, so one search over it finds every marker.
QList<Marker> MarkersInDocument(const QTextDocument &document)
{
    return MarkersInText(document.toRawText());
}

bool IsMarker(QStringView text)
{
    const QList<Marker> markers = MarkersInText(text);
    return markers.size() == 1 && markers.first().start == 0 && markers.first().length == text.size();
}

QString FieldKey(QStringView name)
{
    QString key = name.toString();
    key.replace(QChar::Nbsp, u' ');
    return key.simplified().toCaseFolded();
}

QString CleanValue(const QString &value)
{
    QString clean = value;
    for (QChar &c : clean)
        if (breaksLine(c))
            c = u' ';
    return clean.trimmed().isEmpty() ? QString() : clean;
}

} // namespace fields

namespace {

// Filling is not the user's edit: it leaves no undo step (switching the
// history off empties it, and the steps in it would no longer fit the text)
// and keeps the modified flag as it was.
class UndoOff {
public:
    explicit UndoOff(QTextDocument &document)
        : m_document(document), m_undo(document.isUndoRedoEnabled()), m_modified(document.isModified())
    {
        m_document.setUndoRedoEnabled(false);
    }
    ~UndoOff()
    {
        m_document.setUndoRedoEnabled(m_undo);
        m_document.setModified(m_modified);
    }
    UndoOff(const UndoOff &) = delete;
    UndoOff &operator=(const UndoOff &) = delete;

private:
    QTextDocument &m_document;
    bool m_undo;
    bool m_modified;
};

// A fill is one edit block: an editor lays the document out again once for
// all its replacements (once per replacement, from the place to the end of
// a large document, takes seconds), and cursors moved inside the block do
// not ask the layout where they stand.
class EditBlock {
public:
    explicit EditBlock(QTextDocument &document) : m_cursor(&document) { m_cursor.beginEditBlock(); }
    ~EditBlock() { m_cursor.endEditBlock(); }
    EditBlock(const EditBlock &) = delete;
    EditBlock &operator=(const EditBlock &) = delete;

private:
    QTextCursor m_cursor;
};

// Once is still too much for a large document: laying out at once all the
// text between a field's first and last place (the whole contract, as a
// rule) takes a document of a million characters a good part of a second.
// There the document goes without a page size while it is filled, which
// its layout takes as "nothing to lay out yet", and gets it back afterwards:
// the layout then lays the document out again as it does a document just
// loaded, the part on screen first and the rest in steps between events.
class LayoutLater {
public:
    LayoutLater(QTextDocument &document, bool large) : m_document(document), m_page(document.pageSize())
    {
        m_active = large && m_page.width() > 0;
        if (m_active)
            m_document.setPageSize(QSizeF(0, 0));
    }
    ~LayoutLater()
    {
        if (m_active)
            m_document.setPageSize(m_page);
    }
    LayoutLater(const LayoutLater &) = delete;
    LayoutLater &operator=(const LayoutLater &) = delete;

private:
    QTextDocument &m_document;
    QSizeF m_page;
    bool m_active = false;
};

} // namespace

void DocumentFields::clear()
{
    m_places.clear();
    m_fields.clear();
    m_document = nullptr;
}

void DocumentFields::scan(QTextDocument *document)
{
    clear();
    m_document = document;
    if (!document)
        return;
    // Cursors placed inside an edit block do not ask the layout where they
    // stand, which lays out a document not laid out yet. The block ends
    // without a change, but the document says it changed: callers that
    // listen to it know.
    const EditBlock block(*document);
    QHash<QString, int> index;
    for (const fields::Marker &marker : fields::MarkersInDocument(*document)) {
        const QString key = fields::FieldKey(marker.name);
        int i = index.value(key, -1);
        if (i < 0) {
            i = int(m_fields.size());
            index.insert(key, i);
            m_fields.append({key, marker.name, marker.defaultValue, QString(), 0});
            m_places.append(QList<Place>());
        } else if (m_fields[i].defaultValue.isEmpty()) {
            m_fields[i].defaultValue = marker.defaultValue;
        }
        Place place;
        place.start = QTextCursor(document);
        place.start.setPosition(marker.start);
        place.end = QTextCursor(document);
        place.end.setPosition(marker.start + marker.length);
        place.end.setKeepPositionOnInsert(true);
        place.marker = runsOf(marker.start, marker.length);
        for (const Run &run : std::as_const(place.marker))
            place.shown += run.text;
        m_places[i].append(place);
        ++m_fields[i].count;
    }
}

int DocumentFields::indexOf(const QString &key) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).key == key)
            return i;
    return -1;
}

// The marker's pieces in their formats, as the document holds them.
QList<DocumentFields::Run> DocumentFields::runsOf(int start, int length) const
{
    QList<Run> runs;
    const int end = start + length;
    const QTextBlock block = m_document->findBlock(start);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const int from = qMax(start, fragment.position());
        const int to = qMin(end, fragment.position() + fragment.length());
        if (from < to)
            runs.append({fragment.text().mid(from - fragment.position(), to - from), fragment.charFormat()});
    }
    return runs;
}

// Holds what the field last put there: the user has not typed into it,
// formatted over it only, or deleted it. Read from the fragments of its
// paragraph (a place never spans two), so no cursor asks the layout.
bool DocumentFields::intact(const Place &place) const
{
    if (!m_document || place.start.isNull() || place.end.isNull())
        return false;
    const int from = place.start.position();
    const int to = place.end.position();
    if (to - from != place.shown.size())
        return false;
    const QTextBlock block = m_document->findBlock(from);
    if (!block.isValid() || to > block.position() + block.length() - 1)
        return false;
    QString text;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const int a = qMax(from, fragment.position());
        const int b = qMin(to, fragment.position() + fragment.length());
        if (a < b)
            text += fragment.text().mid(a - fragment.position(), b - a);
    }
    return text == place.shown;
}

void DocumentFields::replace(Place &place, const QString &value)
{
    const int from = place.start.position();
    const int removed = place.end.position() - from;
    QTextCursor cursor(m_document);
    if (value.isEmpty()) {
        cursor.setPosition(from);
        cursor.setPosition(from + removed, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        QString marker;
        for (const Run &run : std::as_const(place.marker)) {
            cursor.insertText(run.text, run.format);
            marker += run.text;
        }
        place.shown = marker;
        place.filled = false;
    } else {
        cursor.setPosition(from + 1);
        const QTextCharFormat first = cursor.charFormat(); // of the character before the cursor
        cursor.setPosition(from);
        cursor.setPosition(from + removed, QTextCursor::KeepAnchor);
        cursor.insertText(value, first);
        place.shown = value;
        place.filled = true;
    }
    const int added = int(place.shown.size());
    place.start.setPosition(from);
    place.end.setPosition(from + added);
    if (m_listener)
        m_listener(from, removed, added);
}

QList<int> DocumentFields::fill(const QList<Value> &values)
{
    QList<int> counts;
    if (!m_document) {
        clear();
        counts.fill(0, values.size());
        return counts;
    }
    QList<Value> clean;
    bool changes = false;
    for (const auto &[index, value] : values) {
        clean.append({index, fields::CleanValue(value)});
        if (index < 0 || index >= m_fields.size())
            continue;
        const QString &now = clean.last().second;
        for (const Place &place : std::as_const(m_places[index]))
            changes = changes || (now.isEmpty() ? place.filled : !place.filled || place.shown != now);
    }
    // Declared in this order, so that the block ends before the page size
    // comes back. Nothing to change, nothing to open: a block tells the
    // document's listeners of a change even when it made none.
    std::optional<LayoutLater> layout;
    std::optional<UndoOff> undoOff;
    std::optional<EditBlock> block;
    if (changes) {
        layout.emplace(*m_document, m_document->characterCount() >= fields::LayoutLaterFrom);
        undoOff.emplace(*m_document);
        block.emplace(*m_document);
    }
    for (const auto &[index, value] : std::as_const(clean))
        counts.append(index >= 0 && index < m_fields.size() ? fillPlaces(index, value) : 0);
    return counts;
}

int DocumentFields::fillPlaces(int index, const QString &value)
{
    QList<Place> &places = m_places[index];
    for (auto place = places.begin(); place != places.end();) {
        if (!intact(*place)) {
            place = places.erase(place); // the user's text now: never overwritten
            continue;
        }
        const bool same = value.isEmpty() ? !place->filled : place->filled && place->shown == value;
        if (!same)
            replace(*place, value);
        ++place;
    }
    Field &field = m_fields[index];
    field.value = value;
    field.count = int(places.size());
    return field.count;
}

QStringList DocumentFields::unfilledNames() const
{
    QStringList names;
    if (!m_document)
        return names;
    for (int i = 0; i < m_fields.size(); ++i) {
        for (const Place &place : m_places.at(i)) {
            if (!place.filled && intact(place)) {
                names.append(m_fields.at(i).name);
                break;
            }
        }
    }
    return names;
}

QList<DocumentFields::FilledPlace> DocumentFields::filledPlaces() const
{
    QList<FilledPlace> filled;
    if (!m_document)
        return filled;
    for (const QList<Place> &places : m_places) {
        for (const Place &place : places) {
            if (!place.filled || !intact(place))
                continue;
            FilledPlace out{place.start.position(), place.end.position() - place.start.position(), {}};
            for (const Run &run : place.marker)
                out.marker.append({run.text, run.format});
            filled.append(out);
        }
    }
    std::sort(filled.begin(), filled.end(),
              [](const FilledPlace &a, const FilledPlace &b) { return a.position < b.position; });
    return filled;
}

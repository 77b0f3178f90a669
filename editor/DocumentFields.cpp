#include "editor/DocumentFields.h"

#include "editor/DocumentEditBlock.h"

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

namespace {

// Reads a part of a marker from i on: blanks, at most limit characters
// that pass accepted from the first one that is not a blank, and blanks
// after them. Stops at the first character it does not take, which is
// where the part ends, or where it is too long to be one; returns that
// position. So no part is read past its limit.
qsizetype readPart(QStringView text, qsizetype i, int limit, bool (*accepted)(QChar))
{
    const qsizetype n = text.size();
    while (i < n && text[i].isSpace() && accepted(text[i]))
        ++i;
    for (int taken = 0; i < n && taken < limit && accepted(text[i]); ++taken)
        ++i;
    while (i < n && text[i].isSpace() && accepted(text[i]))
        ++i;
    return i;
}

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
        qsizetype i = readPart(text, open + 2, MaxNameLength, isNameChar);
        const QStringView name = text.sliced(open + 2, i - open - 2).trimmed();
        QStringView defaultValue;
        if (i < n && text[i] == u'|') {
            const qsizetype first = ++i;
            i = readPart(text, i, MaxDefaultLength, isDefaultChar);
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
    QString clean = value.left(MaxValueLength);
    for (QChar &c : clean)
        if (breaksLine(c))
            c = u' ';
    return clean.trimmed().isEmpty() ? QString() : clean;
}

} // namespace fields

namespace {

// A fill that sets a new document up is not the user's edit: it leaves no
// undo step (it is made only while the history is empty: switching the
// history off empties it) and keeps the modified flag as it was.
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

// A fill the user makes is a step of the history, but no edit either: the
// modified flag stays as it was.
class ModifiedKept {
public:
    explicit ModifiedKept(QTextDocument &document) : m_document(document), m_modified(document.isModified()) {}
    ~ModifiedKept()
    {
        if (m_document.isModified() != m_modified)
            m_document.setModified(m_modified);
    }
    ModifiedKept(const ModifiedKept &) = delete;
    ModifiedKept &operator=(const ModifiedKept &) = delete;

private:
    QTextDocument &m_document;
    bool m_modified;
};

} // namespace

void DocumentFields::setReplayListeners(ReplayBegins begins, ReplayEnded ended)
{
    m_replayBegins = std::move(begins);
    m_replayEnded = std::move(ended);
}

void DocumentFields::clear()
{
    finishReplay();
    m_places.clear();
    m_fields.clear();
    m_index.clear();
    m_typing.reset();
    m_document = nullptr;
    ++m_generation; // the undo steps of earlier fills no longer reach these fields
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
    const fields::EditBlock block(*document);
    QTextBlock paragraph;
    QTextBlock::iterator fragment;
    for (const fields::Marker &marker : fields::MarkersInDocument(*document)) {
        const QString key = fields::FieldKey(marker.name);
        int i = m_index.value(key, -1);
        if (i < 0) {
            i = int(m_fields.size());
            m_index.insert(key, i);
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
        // Markers come in order: each paragraph's pieces are walked once.
        if (!paragraph.isValid() || !paragraph.contains(marker.start)) {
            paragraph = document->findBlock(marker.start);
            fragment = paragraph.begin();
        }
        place.marker = runsOf(fragment, marker.start, marker.length);
        for (const Run &run : std::as_const(place.marker))
            place.shown += run.text;
        m_places[i].append(place);
        ++m_fields[i].count;
    }
}

int DocumentFields::indexOf(const QString &key) const { return m_index.value(key, -1); }

// The marker's pieces in their formats, as the document holds them, read
// from fragment on (left at the last piece read, which the next marker of
// the paragraph may share).
QList<DocumentFields::Run> DocumentFields::runsOf(QTextBlock::iterator &fragment, int start, int length)
{
    QList<Run> runs;
    const int end = start + length;
    for (; !fragment.atEnd(); ++fragment) {
        const QTextFragment piece = fragment.fragment();
        if (piece.position() >= end)
            break;
        const int from = qMax(start, piece.position());
        const int to = qMin(end, piece.position() + piece.length());
        if (from < to)
            runs.append({piece.text().mid(from - piece.position(), to - from), piece.charFormat()});
        if (piece.position() + piece.length() > end)
            break;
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
        if (fragment.position() >= to)
            break;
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
    if (m_recording)
        m_recording->append({from, removed, added});
    if (m_listener)
        m_listener(from, removed, added);
}

// About how many characters a fill puts in: long values in many places make
// a large document of a small one.
qsizetype DocumentFields::added(const QList<Value> &values) const
{
    qsizetype total = 0;
    for (const auto &[index, value] : values)
        if (index >= 0 && index < m_fields.size())
            total += value.size() * m_places.at(index).size();
    return total;
}

// Where the first place a fill changes stands, or -1.
int DocumentFields::firstChangedPlace(const QList<Value> &values) const
{
    for (const auto &[index, value] : values) {
        if (index < 0 || index >= m_fields.size())
            continue;
        for (const Place &place : m_places.at(index)) {
            const bool same = value.isEmpty() ? !place.filled : place.filled && place.shown == value;
            if (!same && intact(place))
                return place.start.position();
        }
    }
    return -1;
}

QList<int> DocumentFields::fill(const QList<Value> &values, Undo undo)
{
    QList<int> counts;
    if (!m_document) {
        clear();
        counts.fill(0, values.size());
        return counts;
    }
    QList<Value> clean;
    QList<int> indexes;
    for (const auto &[index, value] : values) {
        clean.append({index, fields::CleanValue(value)});
        if (index >= 0 && index < m_fields.size() && !indexes.contains(index))
            indexes.append(index);
    }
    const int first = firstChangedPlace(clean);
    if (first < 0) { // nothing to change, nothing to open: a block tells of a change even when it made none
        for (const auto &[index, value] : std::as_const(clean))
            counts.append(index >= 0 && index < m_fields.size() ? fillPlaces(index, value) : 0);
        return counts;
    }

    QTextDocument &document = *m_document;
    const bool quiet = undo == Undo::Quiet && !document.isUndoAvailable() && !document.isRedoAvailable();
    const bool joins = undo == Undo::Typing && clean.size() == 1 && m_typing && m_typing->joinable(m_generation)
                       && m_typing->typingField == clean.first().first
                       && document.availableUndoSteps() == m_typingUndoState;
    std::shared_ptr<FillRecord> record;
    if (!quiet && document.isUndoRedoEnabled()) {
        record = joins ? m_typing : std::make_shared<FillRecord>();
        if (!joins) {
            record->generation = m_generation;
            record->before = stateOf(indexes);
            record->typingField = undo == Undo::Typing && clean.size() == 1 ? clean.first().first : -1;
        }
    }
    {
        // Declared in this order, so that the block ends before the flag is
        // set back and the page size comes back.
        std::optional<fields::LayoutLater> layout;
        std::optional<UndoOff> undoOff;
        std::optional<ModifiedKept> modified;
        layout.emplace(document, document.characterCount() + added(clean) >= fields::LayoutLaterFrom);
        if (quiet)
            undoOff.emplace(document);
        else
            modified.emplace(document);
        // Opened where the first change is made: an undo of the step puts
        // the caret there, not at the document's start.
        const fields::EditBlock block(document, first, joins);
        QList<Replacement> replacements;
        m_recording = record ? &replacements : nullptr;
        for (const auto &[index, value] : std::as_const(clean))
            counts.append(index >= 0 && index < m_fields.size() ? fillPlaces(index, value) : 0);
        m_recording = nullptr;
        if (record) {
            record->after = stateOf(indexes);
            record->replacements += replacements;
            appendUndoStep(record);
        }
    }
    if (record && record->typingField >= 0) {
        m_typing = record;
        m_typingUndoState = document.availableUndoSteps();
    } else {
        m_typing.reset();
    }
    return counts;
}

void DocumentFields::endTyping() { m_typing.reset(); }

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

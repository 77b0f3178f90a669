// The fills in the document's undo history. A fill the user makes is one
// edit block of the history, closed by an item of ours. The document undoes
// or redoes the block's text itself; the item tells us when that begins
// (it is the first of the block the document undoes, and the last it
// redoes), and once the document has told its listeners of the change, the
// fields take the state they had before (or after) the fill: their places,
// values and markers. So the places stay exact, also where a value and the
// text around it read alike.
//
// Undoing or redoing a fill is no edit of the user's either: the modified
// flag stays as it was, and whoever shows the fields hears of both ends, to
// keep the editor's change signals from those who count edits.

#include "editor/DocumentEditBlock.h"
#include "editor/DocumentFields.h"

#include <QTimer>

#include <optional>

class DocumentFields::FillItem : public QAbstractUndoItem {
public:
    FillItem(std::shared_ptr<Link> link, std::shared_ptr<FillRecord> record)
        : m_link(std::move(link)), m_record(std::move(record))
    {
        m_record->closing = this;
    }
    ~FillItem() override { m_record->alive = false; }
    FillItem(const FillItem &) = delete;
    FillItem &operator=(const FillItem &) = delete;

    void undo() override { begin(true); }
    void redo() override { begin(false); }

private:
    // A step that grew (typing) holds several items: the last one speaks.
    void begin(bool undone)
    {
        DocumentFields *fields = m_link->fields;
        if (m_record->closing == this && fields && m_record->generation == fields->m_generation)
            fields->replayBegins(m_record, undone);
    }

    std::shared_ptr<Link> m_link;
    std::shared_ptr<FillRecord> m_record;
};

struct DocumentFields::Replay {
    std::shared_ptr<FillRecord> record;
    bool undone = false;
    bool modified = false; // the flag before the undo or redo
    std::optional<QSizeF> page; // set aside while a large document changes
    QMetaObject::Connection finisher;
};

DocumentFields::DocumentFields() : m_link(std::make_shared<Link>(Link{this})) {}

DocumentFields::~DocumentFields()
{
    m_link->fields = nullptr;
}

QList<DocumentFields::FieldState> DocumentFields::stateOf(const QList<int> &indexes) const
{
    QList<FieldState> state;
    for (int index : indexes) {
        FieldState field{index, m_fields.at(index).value, {}};
        for (const Place &place : m_places.at(index))
            field.places.append({place.start.position(), place.end.position(), place.marker, place.shown, place.filled});
        state.append(field);
    }
    return state;
}

// The document holds the text it held when state was taken. Returns the
// fields whose values changed.
QList<int> DocumentFields::restore(const QList<FieldState> &state)
{
    QList<int> changed;
    if (!m_document)
        return changed;
    // Cursors placed inside an edit block ask no layout (see scan).
    const fields::EditBlock block(*m_document);
    const int last = m_document->characterCount() - 1;
    for (const FieldState &field : state) {
        if (field.index < 0 || field.index >= m_fields.size())
            continue;
        QList<Place> places;
        for (const PlaceState &was : field.places) {
            Place place;
            place.start = QTextCursor(m_document);
            place.start.setPosition(qBound(0, was.start, last));
            place.end = QTextCursor(m_document);
            place.end.setPosition(qBound(0, was.end, last));
            place.end.setKeepPositionOnInsert(true);
            place.marker = was.marker;
            place.shown = was.shown;
            place.filled = was.filled;
            places.append(place);
        }
        m_places[field.index] = places;
        Field &now = m_fields[field.index];
        if (now.value != field.value)
            changed.append(field.index);
        now.value = field.value;
        now.count = int(places.size());
    }
    return changed;
}

void DocumentFields::appendUndoStep(const std::shared_ptr<FillRecord> &record)
{
    m_document->appendUndoItem(new FillItem(m_link, record)); // the document owns it
}

void DocumentFields::replayBegins(const std::shared_ptr<FillRecord> &record, bool undone)
{
    if (m_replay || !m_document)
        return;
    QTextDocument &document = *m_document;
    m_replay = std::make_unique<Replay>();
    m_replay->record = record;
    m_replay->undone = undone;
    m_replay->modified = document.isModified(); // not yet worked out again
    // Before the document tells its layout of the change: see LayoutLater.
    if (document.characterCount() >= fields::LayoutLaterFrom && document.pageSize().width() > 0) {
        m_replay->page = document.pageSize();
        document.setPageSize(QSizeF(0, 0));
    }
    if (m_replayBegins)
        m_replayBegins();
    // The document tells of the change once the whole block is undone or
    // redone; connected after the editor's own connection, so the editor
    // has passed it on by then. Should no such signal come, the next turn
    // of the event loop ends the replay all the same.
    const std::shared_ptr<Link> link = m_link;
    m_replay->finisher = QObject::connect(
        &document, &QTextDocument::contentsChanged, &document,
        [link] {
            if (link->fields)
                link->fields->finishReplay();
        },
        Qt::SingleShotConnection);
    QTimer::singleShot(0, &document, [link] {
        if (link->fields)
            link->fields->finishReplay();
    });
}

void DocumentFields::finishReplay()
{
    if (!m_replay)
        return;
    const std::unique_ptr<Replay> replay = std::move(m_replay);
    QObject::disconnect(replay->finisher);
    QList<int> changed;
    if (m_document && replay->record->generation == m_generation) {
        const FillRecord &record = *replay->record;
        changed = restore(replay->undone ? record.before : record.after);
        if (m_listener) {
            if (replay->undone) {
                for (auto it = record.replacements.crbegin(); it != record.replacements.crend(); ++it)
                    m_listener(it->position, it->added, it->removed);
            } else {
                for (const Replacement &r : record.replacements)
                    m_listener(r.position, r.removed, r.added);
            }
        }
    }
    if (m_document) {
        if (m_document->isModified() != replay->modified)
            m_document->setModified(replay->modified);
        if (replay->page)
            m_document->setPageSize(*replay->page);
    }
    if (m_replayEnded)
        m_replayEnded(changed);
}

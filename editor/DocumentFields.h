#pragma once
// Fields: the blanks of a composed document, written into a snippet's text
// as {{Name}} or {{Name|default}}. The user fills a field once and every
// place that names it shows the value; emptying it brings the marker back,
// exactly as it was written (formats included), so a document can be filled
// again and again without being composed anew.
//
// A marker is "{{", a name, optionally "|" and a default value, and "}}",
// all in one paragraph (formatting may change inside it). A name is 1 to 40
// letters (Polish ones too), digits, blanks, "-", "_" or "." once the blanks
// around it are trimmed; names match ignoring letter case and those blanks.
// A default holds no brace and no line break, at most 1,000 characters once
// trimmed. Braces that touch more braces ("{{{Name}}}") are plain text, as
// is anything else in double braces. A search reads a name or a default no
// further than its limit, so stray braces before long text cost no more
// than reading the text once.
//
// No widget and no database here: the document is a QTextDocument, and
// filling it is not an edit of the user's: it leaves the document's
// modified flag as it was. A fill the user makes is one step of the
// document's undo history, in order with his own edits: undoing it gives
// every place its earlier value (or marker) back, redoing it fills them
// again, and neither changes the modified flag either. Fills that set a new
// document up (the values kept for its schema) stay out of the history.
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextBlock>
#include <QTextDocument>

#include <functional>
#include <memory>
#include <utility>


namespace fields {

inline constexpr int MaxNameLength = 40;
inline constexpr int MaxDefaultLength = 1000;
// The most characters a value may have: the pane refuses a longer one, and
// a fill cuts one that comes past it.
inline constexpr int MaxValueLength = 10000;
// From this many characters on (the document's and those a fill puts in),
// a document filled is laid out again after the fill, in steps (see
// DocumentFields::fill).
inline constexpr int LayoutLaterFrom = 100000;

// A marker found in a text: where it stands and what it says.
struct Marker {
    int start = 0;        // the first "{"
    int length = 0;       // through the closing "}}"
    QString name;         // trimmed, as written
    QString defaultValue; // trimmed; empty when none is given
    bool operator==(const Marker &) const = default;
};

// The markers of a text, in order; a paragraph separator (U+2029) or a line
// break ends any marker, as does a NUL.
QList<Marker> MarkersInText(QStringView text);
// The markers of a whole document, at document positions.
QList<Marker> MarkersInDocument(const QTextDocument &document);
// True when text is exactly one marker ("{{Name}}", "{{ Name | x }}").
bool IsMarker(QStringView text);
// What names are matched by: trimmed, case folded, no-break spaces as blanks.
QString FieldKey(QStringView name);
// A value as it goes into the document: one line, no control characters,
// at most MaxValueLength characters.
QString CleanValue(const QString &value);

} // namespace fields

// The fields of one document and what they hold now.
class DocumentFields {
public:
    struct Field {
        QString key;          // fields::FieldKey of the name
        QString name;         // as its first marker writes it
        QString defaultValue; // the first default its markers give
        QString value;        // what its places show; empty: the marker
        int count = 0;        // how many places in the document
    };
    // Told of every replacement a fill makes: removed characters at
    // position became added ones. Whoever keeps positions in the document
    // (the snippet ranges) moves them. An undo or redo of a fill tells its
    // replacements the same way, in the order it makes them.
    using ReplacementListener = std::function<void(int position, int removed, int added)>;
    // Told when the document begins to undo or redo a fill, and once it has
    // ended (its listeners told of the change), with the indexes of the
    // fields whose values changed. Whoever shows the values shows them again.
    using ReplayBegins = std::function<void()>;
    using ReplayEnded = std::function<void(const QList<int> &fields)>;

    DocumentFields();
    ~DocumentFields();
    DocumentFields(const DocumentFields &) = delete;
    DocumentFields &operator=(const DocumentFields &) = delete;

    void setReplacementListener(ReplacementListener listener) { m_listener = std::move(listener); }
    void setReplayListeners(ReplayBegins begins, ReplayEnded ended);

    // Finds the fields of document, whose markers are all unfilled, and
    // forgets the earlier ones. When the document is deleted (a file opened
    // in its place), its fields go with it. The document's listeners hear of
    // a change (contentsChanged) that changed nothing.
    void scan(QTextDocument *document);
    void clear();

    // In the order of their first places in the document.
    const QList<Field> &fields() const { return m_fields; }
    int indexOf(const QString &key) const;

    // How a fill stands in the document's undo history.
    enum class Undo {
        Step,   // a step of its own
        Typing, // a value typed key by key: joins the step before when that
                // filled the same field as typing too and nothing came between
        Quiet,  // part of setting a new document up: no step, where the
                // history is empty (a step otherwise, which keeps it whole)
    };

    // Puts value into every place of the field (the marker again when value
    // is empty) in the format of the place's first character. A place the
    // user has changed by hand since is left alone and stops being a place
    // of the field. Returns the number of places the field still has.
    int fill(int index, const QString &value, Undo undo = Undo::Step)
    {
        return fill(QList<Value>{{index, value}}, undo).value(0);
    }
    // Several fields at once, as one change of the document (none when
    // nothing changes): an editor lays the document out again once, not once
    // per place; from LayoutLaterFrom characters on, in steps after the
    // fill, the part on screen first (the editor should keep its view where
    // it was). Returns the number of places each field still has, in the
    // order given.
    using Value = std::pair<int, QString>; // field index, value
    QList<int> fill(const QList<Value> &values, Undo undo = Undo::Step);
    // The next Typing fill starts a step of its own (the user left the value).
    void endTyping();

    // The names of the fields of which some place still shows the marker.
    QStringList unfilledNames() const;

    // ---- the fields' state, kept apart from the document ----
    // A place where a value stands in place of its marker, with the marker's
    // pieces in their formats. A copy of the document in which each such
    // place gets its pieces back holds every field as a marker again, ready
    // to be scanned and filled anew (recovery keeps documents that way).
    struct FilledPlace {
        int position = 0;
        int length = 0;
        QList<std::pair<QString, QTextCharFormat>> marker;
    };
    // In document order; a place the user has changed by hand is not one.
    QList<FilledPlace> filledPlaces() const;

private:
    struct Run {
        QString text;
        QTextCharFormat format;
    };
    struct Place {
        QTextCursor start; // moves past text typed at the start
        QTextCursor end;   // keeps its position when text is typed at the end
        QList<Run> marker; // the marker as written, for emptying
        QString shown;     // what the place holds now
        bool filled = false;
    };
    // What a fill changed, for its undo and redo (DocumentFieldsUndo.cpp).
    struct PlaceState {
        int start = 0;
        int end = 0;
        QList<Run> marker;
        QString shown;
        bool filled = false;
    };
    struct FieldState {
        int index = 0;
        QString value;
        QList<PlaceState> places;
    };
    struct Replacement {
        int position, removed, added;
    };
    // One fill's step of the undo history: the fields' state before and
    // after it, and its replacements. Its item in the history holds it, as
    // does the last typing step.
    struct FillRecord {
        quint64 generation = 0; // of the scan it was made in
        QList<FieldState> before, after;
        QList<Replacement> replacements;
        int typingField = -1;           // the field typed into, for joining
        const void *closing = nullptr;  // the history's item that ends the step
        bool alive = true;              // false once the history let it go
        bool joinable(quint64 now) const { return alive && generation == now; }
    };
    class FillItem;
    struct Link {
        DocumentFields *fields = nullptr;
    };
    struct Replay;

    bool intact(const Place &place) const;
    void replace(Place &place, const QString &value);
    int fillPlaces(int index, const QString &value);
    int firstChangedPlace(const QList<Value> &values) const;
    qsizetype added(const QList<Value> &values) const;
    static QList<Run> runsOf(QTextBlock::iterator &fragment, int start, int length);
    // The undo history's side (DocumentFieldsUndo.cpp).
    QList<FieldState> stateOf(const QList<int> &indexes) const;
    QList<int> restore(const QList<FieldState> &state);
    void appendUndoStep(const std::shared_ptr<FillRecord> &record);
    void replayBegins(const std::shared_ptr<FillRecord> &record, bool undone);
    void finishReplay();

    QPointer<QTextDocument> m_document;
    QList<Field> m_fields;
    QList<QList<Place>> m_places; // per field, same order as m_fields
    QHash<QString, int> m_index;  // field key -> index
    ReplacementListener m_listener;
    ReplayBegins m_replayBegins;
    ReplayEnded m_replayEnded;
    std::shared_ptr<Link> m_link;              // what the undo steps reach this object by
    quint64 m_generation = 0;                  // the scan the undo steps belong to
    std::shared_ptr<FillRecord> m_typing;      // the last typing step, while it may grow
    int m_typingUndoState = -1;                // the history's position right after it
    std::unique_ptr<Replay> m_replay;          // an undo or redo under way
    QList<Replacement> *m_recording = nullptr; // where a fill's replacements go
};

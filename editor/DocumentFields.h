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
// A default holds no brace and no line break. Braces that touch more braces
// ("{{{Name}}}") are plain text, as is anything else in double braces.
//
// No widget and no database here: the document is a QTextDocument, and
// filling it is not an edit of the user's. It stays out of the undo history
// (which it empties, since the steps recorded there would no longer fit the
// text) and leaves the document's modified flag as it was.

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <functional>
#include <utility>


namespace fields {

inline constexpr int MaxNameLength = 40;
inline constexpr int MaxDefaultLength = 200;
// From this many characters on, a document filled is laid out again after
// the fill, in steps (see DocumentFields::fill).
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
// A value as it goes into the document: one line, no control characters.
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
    // (the snippet ranges) moves them.
    using ReplacementListener = std::function<void(int position, int removed, int added)>;

    DocumentFields() = default;
    DocumentFields(const DocumentFields &) = delete;
    DocumentFields &operator=(const DocumentFields &) = delete;

    void setReplacementListener(ReplacementListener listener) { m_listener = std::move(listener); }

    // Finds the fields of document, whose markers are all unfilled, and
    // forgets the earlier ones. When the document is deleted (a file opened
    // in its place), its fields go with it. The document's listeners hear of
    // a change (contentsChanged) that changed nothing.
    void scan(QTextDocument *document);
    void clear();

    // In the order of their first places in the document.
    const QList<Field> &fields() const { return m_fields; }
    int indexOf(const QString &key) const;

    // Puts value into every place of the field (the marker again when value
    // is empty) in the format of the place's first character. A place the
    // user has changed by hand since is left alone and stops being a place
    // of the field. Returns the number of places the field still has.
    int fill(int index, const QString &value) { return fill(QList<Value>{{index, value}}).value(0); }
    // Several fields at once, as one change of the document (none when
    // nothing changes): an editor lays the document out again once, not once
    // per place; from LayoutLaterFrom characters on, in steps after the
    // fill, the part on screen first (the editor should keep its view where
    // it was). Returns the number of places each field still has, in the
    // order given.
    using Value = std::pair<int, QString>; // field index, value
    QList<int> fill(const QList<Value> &values);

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

    bool intact(const Place &place) const;
    void replace(Place &place, const QString &value);
    int fillPlaces(int index, const QString &value);
    QList<Run> runsOf(int start, int length) const;

    QPointer<QTextDocument> m_document;
    QList<Field> m_fields;
    QList<QList<Place>> m_places; // per field, same order as m_fields
    ReplacementListener m_listener;
};

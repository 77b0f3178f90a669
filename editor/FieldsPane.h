#pragma once
// The pane "Pola dokumentu" beside the document: a row for each field of the
// composed document (its name, how many places name it, a line edit for its
// value) in the order of the fields' first places, and the buttons that keep
// the values for the next run and empty them. Typing fills every place as
// the user types; the pane hides itself while the document has no field, and
// the user may hide it for good with the button in its heading (the window
// remembers that choice).
//
// The values belong to the schema the document was composed from: a new
// composition of the same schema (a snippet added, the list reordered) gets
// them again, another schema has its own. The pane also asks before a
// document with unfilled fields leaves the program (ConfirmUnfilled), and
// inserts new markers at the caret ("Wstaw pole ...").
//
// Filling is never the user's edit: the editor's signals are held while a
// value goes in, and while the document undoes or redoes a fill, so nothing
// that listens for edits (the question before a recomposition) hears it.
// What the user types into a field is one step of the document's undo
// history (a value typed key by key is one step until he leaves the field;
// "Wyczyść wartości" is one step): undoing it shows the earlier value here
// and in every place. The values a composition brings stay out of it.
//
// A value holds at most fields::MaxValueLength characters: the pane refuses
// a longer one with a note, typed, pasted or remembered. With many fields
// the rows are made a screenful at once and the rest between events, so
// the window answers while they come.

#include "editor/DocumentFields.h"
#include "editor/FieldValues.h"

#include <QFrame>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class RichEdit;

class FieldsPane : public QFrame {
    Q_OBJECT
public:
    static constexpr const char *Title = "Pola dokumentu";
    static constexpr const char *RememberCaption = "Zapamiętaj wartości";
    static constexpr const char *ClearCaption = "Wyczyść wartości";
    static constexpr const char *HideHint = "Ukryj pola dokumentu";
    static constexpr const char *NamePrompt = "Nazwa pola: ";

    explicit FieldsPane(RichEdit *editor, QWidget *parent = nullptr);
    ~FieldsPane() override;

    // The file of remembered values (one per database), read at once; one
    // that cannot be read is said in a note (FieldValues::fileNote). base:
    // the user's data folder above it.
    void setValuesFile(const QString &path, const QString &base = QString());

    // The values of the document's fields, by the fields' names, and giving
    // them (names match as in the document: case and the blanks around
    // them do not count); setValues fills the document.
    QVariantMap values() const;
    void setValues(const QVariantMap &values);

    // The user's choice to keep the pane hidden.
    bool userHidden() const { return m_userHidden; }
    void setUserHidden(bool hidden);
    // Shown unless the document has no field or the user hid the pane.
    bool wantsToShow() const;

    // The names of the fields some place of which still shows its marker.
    QStringList unfilledNames();
    // The line edit of the field of that name (made now if its row was not
    // yet); nullptr when none.
    QLineEdit *editOf(const QString &name);
    // The rows made so far (all of them once the event loop has run a while).
    int rowsBuilt() const { return m_built; }
    const DocumentFields &documentFields() const { return m_fields; }

    // Wide enough for a name and its count on one line, most of the time.
    QSize sizeHint() const override;

protected:
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    // The document was composed from the schema of that key (empty for a
    // list from no schema): lists its fields and fills in the values kept
    // for that schema, a field's default where there is none.
    void documentComposed(const QString &schemaKey);
    // A file has replaced the document: its fields as for a composition of
    // the same schema.
    void documentReplaced();
    // Before the document leaves the program (save, print, PDF): with
    // unfilled fields, asks "Niewypełnione pola: A, B. Kontynuować?"; false
    // when the user answers No.
    bool ConfirmUnfilled();
    // After the document was copied: unfilled fields are noted.
    void NoteUnfilledAfterCopy();
    void ZapamietajwartosciClick();
    void WyczyscwartosciClick();
    // "Wstaw pole ...": asks for a name and puts its marker at the caret.
    void Wstawpole1Click();

signals:
    // A line for the status bar.
    void note(const QString &text);
    void userHiddenChanged(bool hidden);
    // The user typed a value, or the values were emptied.
    void valuesChanged();
    // A fill replaced removed characters at position by added ones.
    void textReplaced(int position, int removed, int added);
    // The document's text changed by a fill, or its undo or redo, which the
    // editor's own signals kept to themselves.
    void documentFilled();

private:
    struct Row {
        QLabel *name = nullptr;
        QLabel *count = nullptr;
        QLineEdit *edit = nullptr;
    };
    QWidget *buildTitleBar();
    void buildRows();
    // Makes the rows up to count (the first screenful, or the one asked for).
    void buildRowsTo(int count);
    void buildRowsLater();
    // The rows' area as wide as the view and as tall as its rows need.
    void fitRows();
    void clearRows();
    void fieldEdited(int index, const QString &text);
    void fillPending();
    // Puts the values into the document, all as one change that is not the
    // user's, and shows how many places each field still has.
    void fillFields(const QList<DocumentFields::Value> &values, DocumentFields::Undo undo);
    // A value given from outside the pane (remembered, restored): false,
    // with a note, when it is too long to take.
    bool takes(const QString &name, const QString &value);
    void replayBegins();
    void replayEnded(const QList<int> &changed);
    // Puts the editor's view back where it was before a fill.
    void keepView(int top);
    void documentTextChanged();
    void updateVisibility();

    RichEdit *m_editor;
    DocumentFields m_fields;
    FieldValues m_values;
    QString m_schemaKey;
    QList<Row> m_rows;            // one per field; made in order, m_built of them so far
    int m_built = 0;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_rowsArea = nullptr;
    QVBoxLayout *m_chunks = nullptr; // the rows in groups, each with its own grid
    QTimer m_rowTimer;
    QWidget *m_hide = nullptr;
    QPushButton *m_remember = nullptr;
    QPushButton *m_clear = nullptr;
    QMap<int, QString> m_pending; // typed values not yet in the document
    QTimer m_fillTimer;
    bool m_userHidden = false;
    bool m_editorWasBlocked = false; // while the document undoes or redoes a fill
};

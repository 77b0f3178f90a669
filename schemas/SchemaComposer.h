#pragma once
// The schema composer: the label and selector above the schema list
// (LabelSchem, CBSchem), the list being composed (LBSchem) and the snippet
// ranges, with the commands that fill the list and build the document from
// it. The composer owns its controls; the main window places them in its
// left panel and hands it the document and the formatting toolbar.
//
// Edits are never lost silently: once the user has changed the document
// since its last composition, a command that would rebuild it asks first
// (ConfirmRecompose). The list commands here, the keys and drops on LBSchem
// ask on their own; a command of another room that changes LBSchem or
// recomposes calls the seam itself, before it changes anything:
//   if (!composer->ConfirmRecompose())
//       return;                        // No: list and document untouched
//   composer->LBSchem->appendEntry(entry);
//   composer->ComposeDocument();

#include "schemas/Composition.h"
#include "ui/KeyedEntry.h"

#include <QByteArray>
#include <QObject>

#include <functional>

class FormatToolBar;
class QLabel;
class QWidget;
class RichEdit;
class SchemaListBox;
class TNVXComboBox;

class SchemaComposer : public QObject {
    Q_OBJECT
public:
    explicit SchemaComposer(QWidget *parent);

    QLabel *LabelSchem = nullptr;
    TNVXComboBox *CBSchem = nullptr;
    SchemaListBox *LBSchem = nullptr;

    // The document the list is composed into, and the toolbar a composition
    // switches off.
    void setDocument(RichEdit *document, FormatToolBar *toolBar);
    // The snippet list: where drops come from, its selected entry and all
    // its entries (for "Wstaw wszystkie do schematu").
    void setSnippetList(QWidget *list, std::function<KeyedEntry()> selectedEntry,
                        std::function<KeyedEntries()> listedEntries);
    // Another place snippets are dragged from onto LBSchem (the search
    // results), with how to read the entry it drags.
    void addSnippetSource(QWidget *source, std::function<KeyedEntry()> draggedEntry);

    // Where InsertSnippet puts a snippet when no drop says where: below the
    // selected entry of LBSchem, or at the end when none is selected.
    static constexpr int CurrentPosition = -1;
    // Puts a snippet into LBSchem at target (a row; the count for the end)
    // and selects it, then rebuilds the document: what a drop from a snippet
    // source does, and what other rooms call to insert a snippet. Asks first
    // when edits would be lost (ConfirmRecompose). False when nothing was
    // inserted (no entry, or No to the question).
    bool InsertSnippet(const KeyedEntry &entry, int target = CurrentPosition);

    const SnippetRanges &snippetRanges() const { return m_ranges; }

    // The question asked before edits would be lost.
    static constexpr const char *RecomposeQuestion =
        "Dokument został zmieniony. Odtworzyć go ze schematu i utracić zmiany?";
    // True when the document has been changed (typed into, formatted, a file
    // opened into it) since it was last composed, or since start, and holds
    // text: an empty document (the start's indents, say) has nothing to lose.
    bool documentChanged() const;
    // Call before changing the list on the way to a recomposition. When the
    // document has changes, asks RecomposeQuestion: true (go on) on Yes or
    // when there is nothing to lose, false (change nothing) on No.
    bool ConfirmRecompose();

    // Where the list on screen came from: the schema last loaded into it
    // (key, title) and the fingerprint of its stored list as it was read
    // (SchemaListFingerprint). Empty key when the list was not loaded from
    // a schema. Saving compares it with the database and with the schema
    // chosen in CBSchem, so that nobody's work is overwritten unasked.
    struct ListOrigin {
        QString key;
        QString title;
        QByteArray fingerprint;
    };
    ListOrigin listOrigin() const { return m_origin; }
    void setListOrigin(const ListOrigin &origin) { m_origin = origin; }

public slots:
    void LoadSchemaList();
    void CBSchemSelect();
    void ComposeDocument();
    void ClearSnippetRanges();
    void ShowSnippetRange();
    void LBSchemClick();
    void Wstawwszystkiedoschematu1Click();
    void Wyczy1Click();
    // Text that is not the user's edit (a field filled) replaced removed
    // characters at position by added ones: the snippet ranges follow.
    void followReplacement(int position, int removed, int added);

signals:
    // LoadSchemaList read these schemas; the snippet selector shows them too.
    void schemasLoaded(const KeyedEntries &entries);
    // A composition has built the document from the list.
    void documentComposed();

private:
    void documentEdited();
    void clearDocument();

    RichEdit *m_document = nullptr;
    FormatToolBar *m_toolBar = nullptr;
    std::function<KeyedEntries()> m_listedSnippets;
    SnippetRanges m_ranges;
    SnippetRecords m_readAhead; // the chosen schema's rows, for the composition that follows
    bool m_composing = false;
    bool m_documentChanged = false;
    ListOrigin m_origin;
};

#pragma once
// The schema composer: the label and selector above the schema list
// (LabelSchem, CBSchem), the list being composed (LBSchem) and the snippet
// ranges, with the commands that fill the list and build the document from
// it. The composer owns its controls; the main window places them in its
// left panel and hands it the document and the formatting toolbar.

#include "schemas/Composition.h"
#include "ui/KeyedEntry.h"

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

    const SnippetRanges &snippetRanges() const { return m_ranges; }

public slots:
    void LoadSchemaList();
    void CBSchemSelect();
    void ComposeDocument();
    void ClearSnippetRanges();
    void ShowSnippetRange();
    void LBSchemClick();
    void Wstawwszystkiedoschematu1Click();
    void Wyczy1Click();

signals:
    // LoadSchemaList read these schemas; the snippet selector shows them too.
    void schemasLoaded(const KeyedEntries &entries);

private:
    RichEdit *m_document = nullptr;
    FormatToolBar *m_toolBar = nullptr;
    std::function<KeyedEntries()> m_listedSnippets;
    SnippetRanges m_ranges;
};

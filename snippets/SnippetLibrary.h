#pragma once
// The snippet library: the label and selector above the snippet list
// (LabelWyc, CBWyc), the list itself (LBWyc) and the preview (REWyc), with
// the commands that browse snippets by schema or by group. The library owns
// its controls; the main window places them in its left panel.

#include "snippets/SnippetQueries.h"

#include <QObject>
#include <QStringList>

class LBDrawItem;
class QLabel;
class QWidget;
class RichEdit;
class SnippetListBox;
class TNVXComboBox;

class SnippetLibrary : public QObject {
    Q_OBJECT
public:
    // The controls are created as children of parent (the main window moves
    // them into its panel).
    explicit SnippetLibrary(QWidget *parent);

    QLabel *LabelWyc = nullptr;
    TNVXComboBox *CBWyc = nullptr;
    SnippetListBox *LBWyc = nullptr;
    RichEdit *REWyc = nullptr;
    // Draws the entries of LBWyc, and of the schema list when given to it.
    LBDrawItem *ItemDrawer = nullptr;

    // What the selector lists: schemas (the default) or snippet groups.
    BrowseMode mode() const { return m_mode; }
    QString selectedSnippetEntry() const;
    QStringList listedSnippetEntries() const;

public slots:
    void Wybierajwgschematw1Click();
    void Wybierajwggrup1Click();
    void CBWycSelect();
    void LBWycMouseDown();
    // The schemas read at start: the selector in schema mode shows them,
    // enabled when there is at least one.
    void ShowSchemaSelector(const QStringList &entries);

signals:
    // Enter or a double click on the list: rename the selected snippet.
    void renameRequested();

private:
    void switchMode(BrowseMode mode, const QString &caption);

    BrowseMode m_mode = BrowseMode::BySchema;
};

#pragma once
// The snippet library: the label and selector above the snippet list
// (LabelWyc, CBWyc), the list itself (LBWyc) and the preview (REWyc), with
// the commands that browse snippets by schema or by group. The library owns
// its controls; the main window places them in its left panel.
//
// The library is the one owner of the browsing mode: whichever path switches
// it (the menu, or a command calling Wybierajwgschematw1Click or
// Wybierajwggrup1Click), modeChanged() tells the menu's radio items.
//
// Commands that change snippets or selector entries work on the controls
// directly: LBWyc (SnippetListBox: addEntry, renameKey, removeKey,
// selectedEntry, selectKey) and CBWyc (TNVXComboBox: AddEntry, RenameKey,
// RemoveKey, SelectedKey, SelectKey), then call CBWycSelect() where a reload
// is wanted.

#include "snippets/SnippetQueries.h"

#include <QObject>

#include <optional>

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

    // What the selector lists: schemas (the default) or snippet groups.
    BrowseMode mode() const { return m_mode; }
    KeyedEntry selectedSnippetEntry() const;
    KeyedEntries listedSnippetEntries() const;

    // Shows the snippet of snippetKey in LBWyc under the selector entry of
    // selectorKey, switching the browsing mode and the selector to it, and
    // selects it and shows it in the preview. False (the selector switched
    // all the same) when the selector lists no such entry or the snippet is
    // not listed under it.
    bool ShowUnder(BrowseMode mode, const QString &selectorKey, const QString &snippetKey);
    // Lists the snippet alone, selected, with no selector entry chosen: it
    // is shown as "Znajdź wycinek" shows what it finds.
    void ShowAlone(const KeyedEntry &snippet);
    // The record version of the snippet the preview shows, read with its
    // text: the row the user saw, which "Zmień" and "Zmień nazwę" check
    // before they store. Empty when the preview shows another snippet or
    // none.
    std::optional<qint64> shownVersion(const QString &key) const;
    // This program's own change gave the shown snippet a new version.
    void noteVersion(const QString &key, qint64 version);

public slots:
    void Wybierajwgschematw1Click();
    void Wybierajwggrup1Click();
    void CBWycSelect();
    // Shows the selected snippet in the preview; also when the selection
    // moves by keyboard. A snippet that cannot be shown leaves it empty.
    void LBWycMouseDown();
    // The schemas read at start: the selector in schema mode shows them,
    // enabled when there is at least one.
    void ShowSchemaSelector(const KeyedEntries &entries);

signals:
    // Enter or a double click on the list: rename the selected snippet.
    void renameRequested();
    void modeChanged(BrowseMode mode);

private:
    void switchMode(BrowseMode mode, const QString &caption);

    BrowseMode m_mode = BrowseMode::BySchema;
    QString m_shownKey;
    qint64 m_shownVersion = 0;
};

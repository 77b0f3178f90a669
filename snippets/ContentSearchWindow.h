#pragma once
// "Szukaj w treści wycinków": a window beside the main window that finds
// snippets by what they say. The user types words; about 150 ms after the
// last key (or at once on Enter) the results show, best first, with the
// words found highlighted in an excerpt and in the preview of the selected
// result. Enter, a double click or a drag puts a result into the schema list
// as a drop from the snippet list does; "Pokaż na liście" shows it in the
// snippet list under its schema or group.
//
// The window owns its controls, its commands and the index (search/), which
// it opens when it is first shown: the program's start opens nothing of it.
// While the window is open the index is brought up to date every 30 s; the
// status line says how far a build has come and marks results found during
// one as partial.

#include "snippets/SearchResultList.h"

#include <QHash>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class RichEdit;
class SnippetLibrary;

namespace search {
class SearchIndex;
struct SearchResults;
class MatchTerms;
}

class ContentSearchWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr const char *Caption = "Szukaj w treści wycinków";
    // The most results a search shows.
    static constexpr int ResultLimit = 50;
    // Typing pauses this long before the search runs.
    static constexpr int TypingPauseMs = 150;
    // The index is compared with the library this often while the window
    // is shown.
    static constexpr int FreshnessMs = 30000;

    // What the window does to the schema list, which another room owns.
    struct SchemaList {
        // Inserts the snippet at the list's current position, as a drop does
        // (asking before edits are lost); false when nothing was inserted.
        std::function<bool(const KeyedEntry &)> insert;
        // Lets the list take drags of snippets from source.
        std::function<void(QWidget *source, std::function<KeyedEntry()> draggedEntry)> acceptDragsFrom;
    };

    ContentSearchWindow(SnippetLibrary *library, SchemaList schemaList, QWidget *parent = nullptr);
    ~ContentSearchWindow() override;

    QLineEdit *EditSzukany = nullptr;
    SearchResultList *LBZnalezione = nullptr;
    RichEdit *REPodglad = nullptr;
    QLabel *LabelStan = nullptr;
    QPushButton *BPokazNaLiscie = nullptr;

    // The index behind the window; opened on first show.
    search::SearchIndex &index() { return *m_index; }

    // Shows the window (opening the index the first time), raises it and
    // puts the caret in the search text.
    void Szukajwtreci1Click();

public slots:
    // Runs the search for the text now.
    void SzukajClick();
    // Inserts the selected result into the schema list.
    void LBZnalezioneInsert();
    // Shows the selected result in the preview, its hits highlighted.
    void LBZnalezioneSelect();
    void BPokazNaLiscieClick();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void buildControls();
    void readPlaces();
    QString placeOf(const QString &schemaKey, const QString &groupKey) const;
    void showResults(const search::SearchResults &results);
    void updateStatus();
    void indexChanged();
    void highlightHits();

    SnippetLibrary *m_library;
    SchemaList m_schemaList;
    std::unique_ptr<search::SearchIndex> m_index;
    std::unique_ptr<search::MatchTerms> m_hits;
    QHash<QString, QString> m_schemaTitles;
    QHash<QString, QString> m_groupNames;
    QTimer *m_typing = nullptr;
    QTimer *m_freshness = nullptr;
    QTimer *m_dictionaryWait = nullptr;
    QString m_searched;     // the text the results are for
    QString m_previewKey;   // what the preview shows, for which text
    QString m_previewSearched;
    int m_found = -1;       // results shown; -1 before any search
    bool m_partial = false; // the results came from an index being built
};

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
//
// The window's thread never waits for a question: the query, the results'
// excerpts and the preview's hits are worked out on the index's query
// thread, the preview's rich text is read on a thread of the window's own,
// and each is shown when it comes; a newer question (or selection) drops an
// older one's.

#include "snippets/SearchResultList.h"

#include <QHash>
#include <QThreadPool>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTextDocument;
class QTimer;
class RichEdit;
class SnippetLibrary;

namespace search {
class SearchIndex;
struct Answer;
class MatchTerms;
struct WordSpan;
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
    // An answer awaited this long shows "Szukanie…" in the status line.
    static constexpr int SlowAnswerMs = 300;
    // The preview shows a snippet's first characters, as many as its hits
    // are looked for in; a longer snippet says it was cut.
    static constexpr int PreviewLength = 100000;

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
    // A question or the preview's hits are still being worked out.
    bool isBusy() const { return m_asked != 0 || m_previewAsked != 0 || m_hitsAsked != 0; }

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
    void answered(const search::Answer &answer);
    void showResults(const search::Answer &answer);
    void updateStatus();
    void indexChanged();
    void previewRead(quint64 ticket, QTextDocument *document, const QString &error);
    void highlightHits();
    void hitsFound(quint64 ticket, const QList<search::WordSpan> &hits);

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
    QString m_pendingText;  // the text of the question awaited
    bool m_pendingPartial = false;
    QString m_previewKey;   // what the preview shows, for which text
    QString m_previewSearched;
    int m_found = -1;       // results shown; -1 before any search
    bool m_partial = false; // the results came from an index being built
    bool m_narrowed = false; // a word with "*" stood for only some of its words
    quint64 m_asked = 0;     // the question awaited; 0 for none
    quint64 m_hitsAsked = 0; // the preview's hits awaited; 0 for none
    quint64 m_previewAsked = 0; // the preview's text awaited; 0 for none
    // The newest preview asked for: a reading for an older one stops.
    std::shared_ptr<std::atomic<quint64>> m_previewTicket = std::make_shared<std::atomic<quint64>>(0);
    QThreadPool m_previewReader; // one thread
    QTimer *m_slowAnswer = nullptr; // an answer awaited this long shows "Szukanie…"
    bool m_slow = false;
};

/*
 * Searches the snippet index as the user types and previews the chosen result. Each edit restarts
 * a single-shot timer, and SzukajClick then asks the index, keeping the returned ticket. answered
 * drops any answer whose ticket is not the newest one before showResults fills the list. Selecting
 * a row reads the stored snippet and hands unpacking and reading to a one-thread pool, guarded by
 * a shared atomic ticket. previewRead gets the document back on the window's thread, and
 * highlightHits asks the index for hit spans, which hitsFound marks. A freshness timer refreshes
 * the index only while the window is shown.
 */
#include "snippets/ContentSearchWindow.h"

#include "editor/RichEdit.h"
#include "lang/PolishDictionary.h"
#include "search/Excerpt.h"
#include "search/SearchIndex.h"
#include "search/SearchWords.h"
#include "snippets/SnippetLibrary.h"
#include "store/GroupRows.h"
#include "store/Failure.h"
#include "store/SchemaRows.h"
#include "store/SnippetCatalog.h"
#include "store/Compression.h"
#include "store/SnippetRows.h"
#include "store/StoreLimits.h"
#include "ui/CommandRunner.h"
#include "ui/mojeDialog.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTextBlock>
#include <QTextDocument>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// "1 234" as Polish writes it.
QString number(int n) { return QLocale(QLocale::Polish).toString(n); }

// "1 wycinek", "3 wycinki", "12 wycinków", "22 wycinki".
QString snippetCount(int n)
{
    // Polish plural: 1 gives "wycinek"; 22 (ones 2, tens 22) gives "wycinki"; 12 or 112 (tens 12)
    // gives "wycinków"; 21 (ones 1) gives "wycinków".
    const int tens = n % 100, ones = n % 10;
    const char *noun = n == 1                                         ? "wycinek"
                       : ones >= 2 && ones <= 4 && !(tens >= 12 && tens <= 14) ? "wycinki"
                                                                       : "wycinków";
    return number(n) + u' ' + QString::fromUtf8(noun);
}

// A snippet longer than the preview shows is cut there, and says so: the
// editor lays a document out in steps of up to 200,000 characters, each of
// which would hold the window for a moment, and a snippet of megabytes
// takes a hundred of them.
void cutPreview(QTextDocument &document)
{
    // characterCount includes the final paragraph separator, hence the minus one.
    const int length = document.characterCount() - 1;
    if (length <= ContentSearchWindow::PreviewLength)
        return;
    QTextCursor cut(&document);
    // Everything from PreviewLength to the end is removed, and the note goes into a new block
    // after the cut, so the note itself is not counted against the limit.
    cut.setPosition(ContentSearchWindow::PreviewLength);
    cut.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cut.removeSelectedText();
    QTextCharFormat note;
    note.setFontItalic(true);
    note.setForeground(QColor(110, 110, 110));
    cut.movePosition(QTextCursor::End);
    cut.insertBlock(QTextBlockFormat(), note);
    cut.insertText(QStringLiteral("[…] Podgląd pokazuje początek wycinka: %1 z %2 znaków.")
                       .arg(number(ContentSearchWindow::PreviewLength), number(length)),
                   note);
}

// Moves from the search text into the results with the arrow down.
class SearchLineEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    QWidget *results = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // Only the down arrow is taken, and only once results has been set; every other key goes
        // to the line edit.
        if (event->key() == Qt::Key_Down && results) {
            results->setFocus();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
};

} // namespace

ContentSearchWindow::ContentSearchWindow(SnippetLibrary *library, SchemaList schemaList, QWidget *parent)
    : QWidget(parent, Qt::Window), m_library(library), m_schemaList(std::move(schemaList)),
      m_index(std::make_unique<search::SearchIndex>()), m_hits(std::make_unique<search::MatchTerms>())
{
    setObjectName(QStringLiteral("FormSzukajWTresci"));
    setWindowTitle(QString::fromUtf8(Caption));
    // With one thread, readings run one after another; a queued one that is no longer the newest
    // returns before doing any work.
    m_previewReader.setMaxThreadCount(1);
    resize(640, 560);
    buildControls();

    m_typing = new QTimer(this);
    m_typing->setSingleShot(true);
    m_typing->setInterval(TypingPauseMs);
    m_freshness = new QTimer(this);
    m_freshness->setInterval(FreshnessMs);
    m_dictionaryWait = new QTimer(this);
    m_dictionaryWait->setSingleShot(true);
    // Polls for the dictionary: SzukajClick restarts this timer each time it finds the dictionary
    // not ready yet.
    m_dictionaryWait->setInterval(50);
    m_slowAnswer = new QTimer(this);
    m_slowAnswer->setSingleShot(true);
    m_slowAnswer->setInterval(SlowAnswerMs);
    connect(m_slowAnswer, &QTimer::timeout, this, [this] {
        // "Szukanie…" shows only if a question is still unanswered when SlowAnswerMs has passed.
        m_slow = m_asked != 0;
        updateStatus();
    });

    // textEdited fires for user edits only, and each one restarts the single-shot timer, so the
    // search runs once typing pauses for TypingPauseMs.
    connect(EditSzukany, &QLineEdit::textEdited, m_typing, qOverload<>(&QTimer::start));
    ConnectCommand(m_typing, &QTimer::timeout, this, &ContentSearchWindow::SzukajClick);
    ConnectCommand(m_dictionaryWait, &QTimer::timeout, this, &ContentSearchWindow::SzukajClick);
    ConnectCommand(EditSzukany, &QLineEdit::returnPressed, this, &ContentSearchWindow::SzukajClick);
    ConnectCommand(LBZnalezione, &SearchResultList::insertRequested, this, &ContentSearchWindow::LBZnalezioneInsert);
    ConnectCommand(LBZnalezione, &SearchResultList::itemSelectionChanged, this,
                   &ContentSearchWindow::LBZnalezioneSelect);
    ConnectCommand(BPokazNaLiscie, &QPushButton::clicked, this, &ContentSearchWindow::BPokazNaLiscieClick);
    ConnectCommand(m_freshness, &QTimer::timeout, this, [this] { m_index->refresh(); });
    connect(m_index.get(), &search::SearchIndex::stateChanged, this, &ContentSearchWindow::updateStatus);
    ConnectCommand(m_index.get(), &search::SearchIndex::answered, this, &ContentSearchWindow::answered);
    ConnectCommand(m_index.get(), &search::SearchIndex::hitsFound, this, &ContentSearchWindow::hitsFound);
    ConnectCommand(m_index.get(), &search::SearchIndex::indexChanged, this, &ContentSearchWindow::indexChanged);
    // Escape closes the window; it does not clear the search.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);

    if (m_schemaList.acceptDragsFrom) {
        SearchResultList *list = LBZnalezione;
        m_schemaList.acceptDragsFrom(list, [list] { return list->selectedEntry(); });
    }
}

ContentSearchWindow::~ContentSearchWindow()
{
    // A job that checks the ticket after this increment stops early, and waitForDone blocks until
    // it is over, so no reading outlives the pool.
    ++*m_previewTicket; // a reading under way ends without a result
    m_previewReader.waitForDone();
}

void ContentSearchWindow::buildControls()
{
    auto *edit = new SearchLineEdit(this);
    EditSzukany = edit;
    EditSzukany->setObjectName(QStringLiteral("EditSzukany"));
    EditSzukany->setAccessibleName(QStringLiteral("Szukany tekst"));
    EditSzukany->setPlaceholderText(QStringLiteral("słowa, \"fraza\", początek*, -bez"));
    EditSzukany->setClearButtonEnabled(true);

    LBZnalezione = new SearchResultList(this);
    LBZnalezione->setObjectName(QStringLiteral("LBZnalezione"));
    LBZnalezione->setAccessibleName(QStringLiteral("Znalezione wycinki"));
    edit->results = LBZnalezione;

    REPodglad = new RichEdit(this);
    REPodglad->setObjectName(QStringLiteral("REPodglad"));
    REPodglad->setAccessibleName(QStringLiteral("Podgląd wyniku"));
    REPodglad->setReadOnly(true);

    LabelStan = new QLabel(this);
    LabelStan->setObjectName(QStringLiteral("LabelStan"));
    LabelStan->setAccessibleName(QStringLiteral("Stan wyszukiwania"));
    LabelStan->setTextFormat(Qt::PlainText);
    // A long note (a folder's path) wraps instead of widening the window.
    LabelStan->setWordWrap(true);
    LabelStan->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    BPokazNaLiscie = new QPushButton(QStringLiteral("Pokaż na liście"), this);
    BPokazNaLiscie->setObjectName(QStringLiteral("BPokazNaLiscie"));
    BPokazNaLiscie->setAccessibleName(BPokazNaLiscie->text());
    BPokazNaLiscie->setAutoDefault(false);

    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(LBZnalezione);
    split->addWidget(REPodglad);
    split->setSizes({300, 200});

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(LabelStan, 1);
    bottom->addWidget(BPokazNaLiscie);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(EditSzukany);
    layout->addWidget(split, 1);
    layout->addLayout(bottom);
}

void ContentSearchWindow::Szukajwtreci1Click()
{
    // Loading takes half a second: it starts now, on a thread of its own.
    PolishDictionary::instance().startLoading();
    const bool opening = !isVisible();
    // Opening the index the first time starts its own check; on later openings the index is
    // refreshed below instead.
    const bool first = !m_index->isOpen();
    if (first)
        m_index->open(); // its first check starts with it
    show();
    raise();
    activateWindow();
    EditSzukany->setFocus();
    EditSzukany->selectAll();
    if (opening) {
        // Schema and group names are read again on every opening, not while the window stays open.
        readPlaces();
        if (!first)
            m_index->refresh();
        updateStatus();
    }
}

void ContentSearchWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_freshness->start();
}

void ContentSearchWindow::hideEvent(QHideEvent *event)
{
    m_freshness->stop();
    QWidget::hideEvent(event);
}

void ContentSearchWindow::readPlaces()
{
    m_schemaTitles.clear();
    m_groupNames.clear();
    for (const KeyedEntry &schema : AllSchemaEntries())
        m_schemaTitles.insert(schema.key, schema.title);
    for (const KeyedEntry &group : GroupEntries(GroupKind::Snippets))
        m_groupNames.insert(group.key, group.title);
}

// A snippet made in group mode is filed under the group's key.
QString ContentSearchWindow::placeOf(const QString &schemaKey, const QString &groupKey) const
{
    // The schema title by schemaKey comes first, then a group whose key equals schemaKey, then the
    // group by groupKey; otherwise an empty string.
    if (const auto schema = m_schemaTitles.constFind(schemaKey); schema != m_schemaTitles.constEnd())
        return *schema;
    if (const auto group = m_groupNames.constFind(schemaKey); group != m_groupNames.constEnd())
        return *group;
    return m_groupNames.value(groupKey);
}

void ContentSearchWindow::SzukajClick()
{
    // Stopping the timer keeps a pending pause from running the same search again after Enter.
    m_typing->stop();
    if (!m_index->isOpen())
        return;
    const QString text = EditSzukany->text();
    if (text.trimmed().isEmpty()) {
        // Resetting m_found to -1 means nothing was searched, so updateStatus shows no count at
        // all, not "Nie znaleziono wycinków".
        m_index->dropQuestions();
        m_asked = m_hitsAsked = 0;
        m_slow = false;
        m_searched.clear();
        m_found = -1;
        m_narrowed = false;
        LBZnalezione->setRows({}, QString());
        LBZnalezioneSelect();
        updateStatus();
        return;
    }
    // Word forms need the dictionary; the window stays live while it loads.
    if (!PolishDictionary::instance().ready()) {
        PolishDictionary::instance().startLoading();
        LabelStan->setText(QStringLiteral("Wczytywanie słownika…"));
        m_dictionaryWait->start();
        return;
    }
    // The text and partial flag wait here until the matching answer arrives; a newer question
    // overwrites them, so answered always pairs an answer with its own words.
    m_asked = m_index->ask(text, ResultLimit);
    m_pendingText = text;
    m_pendingPartial = m_index->isPartial();
    // The slow timer is not restarted by each new question, so "Szukanie…" appears SlowAnswerMs
    // after the first unanswered one even while typing goes on.
    if (!m_slowAnswer->isActive() && !m_slow)
        m_slowAnswer->start();
}

void ContentSearchWindow::answered(const search::Answer &answer)
{
    if (answer.ticket != m_asked)
        return; // a newer question was asked meanwhile
    // A zero ticket means no question is outstanding, which the slow timer's handler checks.
    m_asked = 0;
    m_slowAnswer->stop();
    m_slow = false;
    m_searched = m_pendingText;
    m_partial = m_pendingPartial;
    showResults(answer);
}

void ContentSearchWindow::showResults(const search::Answer &answer)
{
    *m_hits = answer.hits;
    m_narrowed = answer.narrowed;
    QList<SearchResultRow> rows;
    for (qsizetype i = 0; i < answer.snippets.size(); ++i) {
        const search::IndexedSnippet &snippet = answer.snippets.at(i);
        SearchResultRow row{{snippet.title, snippet.key}, placeOf(snippet.schemaKey, snippet.groupKey), {}};
        // A snippet whose text was left out of the index gets a note instead of an excerpt;
        // value(i) gives an empty excerpt when excerpts is shorter than snippets.
        if (snippet.textLeftOut)
            row.excerpt.text = QStringLiteral("(treść nie może być przeszukana)");
        else
            row.excerpt = answer.excerpts.value(i);
        rows << row;
    }
    // The selection is kept by key across reruns; when that key is gone, the first row is selected
    // instead.
    const QString selected = LBZnalezione->selectedKey();
    LBZnalezione->setRows(rows, selected);
    if (LBZnalezione->selectedRow() < 0 && !rows.isEmpty())
        LBZnalezione->selectRow(0);
    m_found = int(rows.size());
    // The same result for the same words (results growing while the index
    // is built): the preview stays where the user scrolled it.
    if (LBZnalezione->selectedKey() != m_previewKey || m_searched != m_previewSearched)
        LBZnalezioneSelect();
    updateStatus();
}

void ContentSearchWindow::indexChanged()
{
    // Results found while the index is built grow with it.
    if (m_partial && !m_searched.isEmpty() && isVisible() && !m_typing->isActive())
        SzukajClick();
    else
        updateStatus();
}

void ContentSearchWindow::updateStatus()
{
    const search::SearchIndex::State state = m_index->state();
    // Without an index nothing is found: the reason is all there is to say.
    if (!state.refused.isEmpty()) {
        LabelStan->setText(QStringLiteral("Nie można użyć folderu indeksu: ") + state.refused);
        return;
    }
    QStringList parts;
    if (m_slow)
        parts << QStringLiteral("Szukanie…");
    else if (m_found == 0)
        parts << QStringLiteral("Nie znaleziono wycinków");
    else if (m_found > 0)
        parts << snippetCount(m_found);
    // parts is not empty here: when m_slow is false and m_found is at least 0, a count or "not
    // found" was added above.
    if (!m_slow && m_found >= 0 && m_partial)
        parts.last() += QStringLiteral(" (wyniki niepełne)");
    if (!m_slow && m_found >= 0 && m_narrowed)
        parts << QStringLiteral("zawężono do %1 najczęstszych słów o podanym początku")
                     .arg(number(search::MaxWildcardTerms));
    // Only one index note shows, in this order: building progress, another copy of the program
    // updating, the first line of a failure.
    if (state.building && state.total > 0)
        parts << QStringLiteral("Indeksowanie: %1 z %2").arg(number(state.done), number(state.total));
    else if (state.busy)
        parts << QStringLiteral("Indeks uaktualnia druga kopia programu");
    else if (!state.failure.isEmpty())
        parts << QStringLiteral("Indeks może być nieaktualny: ") + state.failure.section(u'\r', 0, 0);
    LabelStan->setText(parts.join(QStringLiteral(" — ")));
}

void ContentSearchWindow::LBZnalezioneSelect()
{
    // Old marks and any pending hit or preview answer are dropped before anything new is read.
    REPodglad->setExtraSelections({});
    m_hitsAsked = 0;
    m_previewAsked = 0;
    ++*m_previewTicket; // a reading under way is for nothing now
    const QString key = LBZnalezione->selectedKey();
    m_previewKey = key;
    m_previewSearched = m_searched;
    if (key.isEmpty()) {
        REPodglad->clear();
        return;
    }
    // Not a dialog for every result the arrow keys pass: a snippet that
    // cannot be shown says why in the preview itself.
    QByteArray stored;
    try {
        // A read failure is shown in the preview itself rather than in a dialog.
        stored = ReadStoredSnippetText(key);
    } catch (const StoreError &error) {
        REPodglad->setPlainText(error.text());
        return;
    }
    if (stored.isEmpty()) {
        REPodglad->clear();
        return;
    }
    // Unpacked and read apart: a snippet of megabytes takes seconds, and the
    // window answers meanwhile.
    const quint64 ticket = ++*m_previewTicket;
    m_previewAsked = ticket;
    const std::shared_ptr<std::atomic<quint64>> newest = m_previewTicket;
    // The queued call can run after the window is gone; the QPointer then reads null and the
    // document is deleted instead.
    const QPointer<ContentSearchWindow> window(this);
    QThread *home = thread();
    // The limit is read here on the window's thread, and the job gets a copy of it.
    const qint64 ceiling = CurrentStoreLimits().blobCeilingBytes;
    m_previewReader.start([stored, ceiling, ticket, newest, window, home]() mutable {
        if (*newest != ticket)
            return;
        auto document = std::make_unique<QTextDocument>();
        document->setUndoRedoEnabled(false);
        QString error;
        try {
            InflateStream(stored, ceiling);
            QTextCursor cursor(document.get());
            RichEdit::insertBytes(stored, cursor);
            cutPreview(*document);
        } catch (const StoreError &failure) {
            error = failure.text();
        } catch (const RichEditError &failure) {
            error = failure.text();
        }
        if (*newest != ticket)
            return;
        // The document is moved to the window's thread before it is handed over; invokeMethod on
        // the application object queues the call to the main thread.
        document->moveToThread(home);
        QTextDocument *read = document.release();
        QMetaObject::invokeMethod(QCoreApplication::instance(), [window, ticket, read, error] {
            if (window)
                window->previewRead(ticket, read, error);
            else
                delete read;
        });
    });
}

void ContentSearchWindow::previewRead(quint64 ticket, QTextDocument *document, const QString &error)
{
    // The unique_ptr owns the document from here on, so a stale one is deleted on return.
    std::unique_ptr<QTextDocument> read(document);
    if (ticket != m_previewAsked)
        return; // another result is selected now
    m_previewAsked = 0;
    if (!error.isEmpty()) {
        REPodglad->setPlainText(error);
        return;
    }
    REPodglad->showDocument(std::move(read));
    highlightHits();
}

// The hits are looked for on the query thread, in the preview's first
// characters only (search::MaxHitTextLength): a preview of megabytes is
// marked as fast as a short one.
void ContentSearchWindow::highlightHits()
{
    if (m_hits->isEmpty())
        return;
    QList<search::TextPiece> pieces;
    qsizetype taken = 0;
    const QTextDocument *document = REPodglad->document();
    // taken adds one per block for the separator, matching block positions: blocks of 10 and 5
    // characters give taken 11, then 17.
    for (QTextBlock block = document->begin(); block.isValid() && taken < search::MaxHitTextLength;
         block = block.next()) {
        const QString text = block.text().left(search::MaxHitTextLength - taken);
        taken += text.size() + 1;
        pieces << search::TextPiece{block.position(), text};
    }
    // The ticket lets hitsFound ignore spans for a preview that has since been replaced.
    m_hitsAsked = m_index->findHits(pieces, *m_hits);
}

void ContentSearchWindow::hitsFound(quint64 ticket, const QList<search::WordSpan> &hits)
{
    if (ticket != m_hitsAsked)
        return; // the preview shows something else now
    m_hitsAsked = 0;
    QTextDocument *document = REPodglad->document();
    QTextCharFormat mark;
    mark.setBackground(QColor(255, 226, 110));
    mark.setForeground(Qt::black);
    QList<QTextEdit::ExtraSelection> marks;
    const int end = document->characterCount() - 1;
    for (const search::WordSpan &hit : hits) {
        // A span past the document's end is skipped rather than placed.
        if (hit.start + hit.length > end)
            continue;
        QTextCursor cursor(document);
        cursor.setPosition(int(hit.start));
        cursor.setPosition(int(hit.start + hit.length), QTextCursor::KeepAnchor);
        marks << QTextEdit::ExtraSelection{cursor, mark};
    }
    REPodglad->setExtraSelections(marks);
    if (!marks.isEmpty()) {
        // The cursor moves to the first hit without a selection, so the view scrolls to it.
        QTextCursor first = marks.first().cursor;
        first.clearSelection();
        REPodglad->setTextCursor(first);
        REPodglad->ensureCursorVisible();
    }
}

void ContentSearchWindow::LBZnalezioneInsert()
{
    const KeyedEntry entry = LBZnalezione->selectedEntry();
    if (entry.key.isEmpty() || !m_schemaList.insert)
        return;
    m_schemaList.insert(entry);
}

// In group mode a snippet attached to a group shows under it; otherwise
// under the schema it was made under (or the group, for one made in group
// mode); alone when neither lists it.
void ContentSearchWindow::BPokazNaLiscieClick()
{
    const QString key = LBZnalezione->selectedKey();
    if (key.isEmpty())
        WarnAndAbort(QStringLiteral("Nie wskazano wycinka"));
    const std::optional<CatalogRow> row = ReadCatalogRow(key);
    if (!row) {
        // The row is gone from the store, so the index is refreshed to drop it.
        m_index->refresh();
        WarnAndAbort(QStringLiteral("Wycinka nie ma już w bazie"));
    }
    const bool hasGroup = !row->groupKey.isEmpty();
    bool shown = false;
    // Group mode with a group tries the group first; then the schema; then the group again; last,
    // the snippet is shown alone.
    if (hasGroup && m_library->mode() == BrowseMode::ByGroup)
        shown = m_library->ShowUnder(BrowseMode::ByGroup, row->groupKey, key);
    if (!shown)
        shown = m_library->ShowUnder(BrowseMode::BySchema, row->schemaKey, key);
    if (!shown && hasGroup)
        shown = m_library->ShowUnder(BrowseMode::ByGroup, row->groupKey, key);
    if (!shown)
        m_library->ShowAlone({row->title, row->key});
    // The main window is raised so that the list showing the snippet comes to the front.
    if (QWidget *main = parentWidget()) {
        main->raise();
        main->activateWindow();
    }
}

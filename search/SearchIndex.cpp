#include "search/SearchQuery.h" // Xapian first
#include "search/SnippetDocument.h"

#include "search/SearchIndex.h"
#include "lang/PolishDictionary.h"
#include "search/SearchWords.h"
#include "store/DatabaseIdentity.h"
#include "store/FbSession.h"
#include "store/LibraryChanges.h"

#include <QCoreApplication>
#include <QThread>
#include <QHash>
#include <QTimer>

#include <optional>

namespace search {

namespace {

// While another copy of the program writes the index, a pass is tried again
// this often.
constexpr int BusyRetryMs = 3000;

} // namespace

SearchIndex::SearchIndex(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<search::IndexBuilder::Outcome>();
}

SearchIndex::~SearchIndex() { stop(); }

void SearchIndex::open()
{
    if (isOpen())
        return;
    const QString identity = DatabaseIdentity();
    openFolder(IndexFolder(IndexFolderFor(identity), identity));
}

void SearchIndex::openFolder(const IndexFolder &folder)
{
    if (isOpen())
        return;
    m_folder = std::make_unique<IndexFolder>(folder);
    m_reader = m_folder->openForReading();

    m_thread = new QThread(this);
    m_thread->setObjectName(QStringLiteral("search index"));
    m_builder = new IndexBuilder(*m_folder, fb::Session::privateCopy(), m_stop);
    m_builder->moveToThread(m_thread);
    connect(m_builder, &IndexBuilder::progress, this, [this](int done, int total) {
        m_state.done = done;
        m_state.total = total;
        emit stateChanged();
    });
    connect(m_builder, &IndexBuilder::committed, this, &SearchIndex::builderCommitted);
    connect(m_builder, &IndexBuilder::replaced, this, [this] {
        m_reader.reset(); // its files are gone from the folder
        builderCommitted();
    });
    connect(m_builder, &IndexBuilder::finished, this, &SearchIndex::passFinished);
    m_thread->start();

    m_retry = new QTimer(this);
    m_retry->setSingleShot(true);
    m_retry->setInterval(BusyRetryMs);
    connect(m_retry, &QTimer::timeout, this, &SearchIndex::refresh);
    // What this program changes is indexed at once; the rest is found by
    // comparing catalogues.
    connect(&LibraryChanges::instance(), &LibraryChanges::snippetsChanged, this, &SearchIndex::refresh);
    // Before the database is shut down at the end of the program.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &SearchIndex::stop);
    refresh();
}

void SearchIndex::refresh()
{
    if (!isOpen() || m_stop)
        return;
    if (m_running) {
        m_pending = true;
        return;
    }
    startPass();
}

void SearchIndex::startPass()
{
    m_running = true;
    m_pending = false;
    m_state.building = true;
    m_state.done = m_state.total = 0;
    emit stateChanged();
    QMetaObject::invokeMethod(m_builder, &IndexBuilder::refresh, Qt::QueuedConnection);
}

void SearchIndex::passFinished(IndexBuilder::Outcome outcome, const QString &reason)
{
    m_running = false;
    m_state.building = false;
    m_state.busy = outcome == IndexBuilder::Outcome::Busy;
    m_state.failure = outcome == IndexBuilder::Outcome::Failed ? reason : QString();
    if (m_state.busy)
        m_retry->start();
    builderCommitted();
    emit stateChanged();
    if (m_pending && !m_stop)
        startPass();
}

void SearchIndex::builderCommitted()
{
    if (m_reader) {
        try {
            m_reader->reopen();
        } catch (const Xapian::Error &) {
            m_reader.reset();
        }
    }
    ensureReader();
    emit indexChanged();
}

void SearchIndex::stop()
{
    m_stop = true;
    if (m_retry)
        m_retry->stop();
    if (!m_thread)
        return;
    m_thread->quit();
    m_thread->wait();
    delete m_builder;
    m_builder = nullptr;
    m_running = false;
    m_state.building = false;
}

bool SearchIndex::isPartial() const
{
    return !m_reader || (m_running && m_state.done < m_state.total);
}

bool SearchIndex::ensureReader()
{
    if (!m_reader && m_folder)
        m_reader = m_folder->openForReading();
    return bool(m_reader);
}

WordForms &SearchIndex::forms()
{
    if (!m_forms) {
        PolishDictionary &dictionary = PolishDictionary::instance();
        m_forms = std::make_unique<WordForms>(dictionary.available() ? &dictionary : nullptr);
    }
    return *m_forms;
}

SearchResults SearchIndex::search(const QString &text, int limit)
{
    if (!ensureReader())
        return {};
    try {
        // Another copy of the program may have committed meanwhile.
        m_reader->reopen();
        return runQuery(text, limit);
    } catch (const Xapian::DatabaseModifiedError &) {
        // The builder committed twice since the reader last looked.
    } catch (const Xapian::Error &) {
        // Another copy of the program may have put a compact index in the
        // folder's place: the reader opens it anew.
        m_reader.reset();
    }
    try {
        if (!ensureReader())
            return {};
        m_reader->reopen();
        return runQuery(text, limit);
    } catch (const Xapian::Error &error) {
        qWarning("search index: %s", error.get_description().c_str());
        m_reader.reset();
        refresh(); // a damaged index is built again
        return {};
    }
}

SearchResults SearchIndex::runQuery(const QString &text, int limit)
{
    SearchResults results;
    QueryPlan plan = BuildQuery(ParseQuery(text), forms());
    if (plan.query.empty())
        return results;
    Xapian::Enquire enquire(*m_reader);
    enquire.set_query(plan.query);
    if (plan.phrases.isEmpty()) {
        const Xapian::MSet found = enquire.get_mset(0, Xapian::doccount(limit));
        for (auto it = found.begin(); it != found.end(); ++it)
            results.snippets << ReadDocument(it.get_document());
    } else {
        results.snippets = withPhrases(enquire, plan, limit);
    }
    results.hits = std::move(plan.hits);
    return results;
}

// The best candidates are checked for the phrases, best first, until limit
// pass: most often the first few do. Only when too few pass are more
// candidates ranked, up to all of them.
QList<IndexedSnippet> SearchIndex::withPhrases(Xapian::Enquire &enquire, const QueryPlan &plan, int limit)
{
    QHash<Xapian::docid, std::optional<IndexedSnippet>> checked; // nothing: it failed
    QList<IndexedSnippet> passed;
    const Xapian::doccount all = std::max<Xapian::doccount>(m_reader->get_doccount(), 1);
    for (const Xapian::doccount ranked : {Xapian::doccount(limit) * 4, Xapian::doccount(limit) * 40, all}) {
        const Xapian::MSet found = enquire.get_mset(0, std::min(ranked, all));
        passed.clear();
        for (auto it = found.begin(); it != found.end() && passed.size() < limit; ++it) {
            auto known = checked.find(*it);
            if (known == checked.end()) {
                IndexedSnippet snippet = ReadDocument(it.get_document());
                known = checked.insert(*it, plan.passes(snippet, forms()) ? std::optional(std::move(snippet))
                                                                           : std::nullopt);
            }
            if (*known)
                passed << **known;
        }
        if (passed.size() >= limit || found.size() < std::min(ranked, all) || ranked >= all)
            break;
    }
    return passed;
}

} // namespace search

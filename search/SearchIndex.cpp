/*
 * Runs the builder and the query worker each on a thread of its own, and keeps a reader on the
 * calling thread for search(). m_running and m_pending keep passes from overlapping. The
 * committed, replaced and finished signals all end in builderCommitted, which brings that reader
 * up to date and emits indexChanged. stop() raises m_stop and the tickets, then waits for both
 * threads before deleting their objects; open() connects aboutToQuit to it.
 */
#include "search/SearchIndex.h"

#include "search/SearchWords.h"
#include "store/DatabaseIdentity.h"
#include "store/FbSession.h"
#include "store/LibraryChanges.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

namespace search {

namespace {

// While another copy of the program writes the index, a pass is tried again
// this often.
constexpr int BusyRetryMs = 3000;

} // namespace

SearchIndex::SearchIndex(QObject *parent) : QObject(parent)
{
    // These types cross threads in queued signals and calls, which need them registered.
    qRegisterMetaType<search::IndexBuilder::Outcome>();
    qRegisterMetaType<search::Answer>();
    qRegisterMetaType<QList<search::WordSpan>>();
}

SearchIndex::~SearchIndex() { stop(); }

void SearchIndex::open()
{
    if (isOpen())
        return;
    const QString identity = DatabaseIdentity();
    openFolder(IndexFolder(IndexFolderFor(identity), identity, IndexCacheBase()));
}

void SearchIndex::openFolder(const IndexFolder &folder)
{
    if (isOpen())
        return;
    m_folder = std::make_unique<IndexFolder>(folder);
    m_reader = std::make_unique<IndexReader>(folder);
    // A failed open is not an error here: the reader is opened again after every commit, and its
    // refusal becomes the state's refused text.
    m_reader->open();
    m_state.refused = m_reader->refusal();

    m_queryThread = new QThread(this);
    m_queryThread->setObjectName(QStringLiteral("search queries"));
    m_worker = new QueryWorker(folder, m_questions, m_hitSearches);
    m_worker->moveToThread(m_queryThread);
    connect(m_worker, &QueryWorker::answered, this, &SearchIndex::answered);
    connect(m_worker, &QueryWorker::hitsFound, this, &SearchIndex::hitsFound);
    connect(m_worker, &QueryWorker::damaged, this, &SearchIndex::refresh); // built again
    m_queryThread->start();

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
        // Their files are gone from the folder.
        m_reader->close();
        QueryWorker *worker = m_worker;
        // The worker's reader belongs to the query thread, so it is closed there through a queued
        // call and not touched from this thread.
        QMetaObject::invokeMethod(worker, [worker] { worker->forgetIndex(); });
        builderCommitted();
    });
    connect(m_builder, &IndexBuilder::finished, this, &SearchIndex::passFinished);
    m_thread->start();

    m_retry = new QTimer(this);
    m_retry->setSingleShot(true);
    m_retry->setInterval(BusyRetryMs);
    // passFinished starts this timer after a Busy pass, so another pass is tried every BusyRetryMs
    // while another copy of the program holds the lock.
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
        // Requests made during a pass collapse into one flag: three refreshes during a pass still
        // give only one more pass after it.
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
    // Queued, so the builder's refresh runs on the builder thread.
    QMetaObject::invokeMethod(m_builder, &IndexBuilder::refresh, Qt::QueuedConnection);
}

void SearchIndex::passFinished(IndexBuilder::Outcome outcome, const QString &reason)
{
    m_running = false;
    m_state.building = false;
    m_state.busy = outcome == IndexBuilder::Outcome::Busy;
    m_state.failure = outcome == IndexBuilder::Outcome::Failed ? reason : QString();
    m_state.refused = outcome == IndexBuilder::Outcome::Refused ? reason : QString();
    if (m_state.busy)
        m_retry->start();
    // The pass may have committed, or made the index readable for the first time, so the reader
    // here is brought up to date.
    builderCommitted();
    emit stateChanged();
    if (m_pending && !m_stop)
        startPass();
}

void SearchIndex::builderCommitted()
{
    // reopen shows new commits of an open index and drops it when it can no longer be read; open
    // then opens it anew, or for the first time once something is committed.
    m_reader->reopen();
    m_reader->open();
    emit indexChanged();
}

void SearchIndex::stop()
{
    m_stop = true;
    // Raising both tickets makes work in progress on the query thread stop at its next step, so
    // the wait below does not last a whole question.
    dropQuestions(); // whatever the query thread does now is for nobody
    if (m_retry)
        m_retry->stop();
    if (m_queryThread) {
        m_queryThread->quit();
        m_queryThread->wait();
        delete m_worker;
        m_worker = nullptr;
    }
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
    // The index is partial when nothing is readable yet, or when the running pass has indexed
    // fewer snippets than it counted, such as done 120 of total 500.
    return !m_reader || !m_reader->isOpen() || (m_running && m_state.done < m_state.total);
}

WordForms &SearchIndex::forms() { return m_reader->forms(); }

SearchResults SearchIndex::search(const QString &text, int limit)
{
    if (!m_reader)
        return {};
    SearchResults results = m_reader->search(text, limit);
    if (results.damaged)
        refresh(); // a damaged index is built again
    return results;
}

quint64 SearchIndex::ask(const QString &text, int limit)
{
    // The counter is incremented before the call, so this ticket is the newest: when ticket 5
    // follows ticket 4, the work for 4 stops.
    const quint64 ticket = ++m_questions;
    if (m_worker && !m_stop) {
        QueryWorker *worker = m_worker;
        QMetaObject::invokeMethod(worker, [worker, ticket, text, limit] { worker->answer(ticket, text, limit); });
    }
    return ticket;
}

quint64 SearchIndex::findHits(const QList<TextPiece> &pieces, const MatchTerms &match)
{
    const quint64 ticket = ++m_hitSearches;
    if (m_worker && !m_stop) {
        QueryWorker *worker = m_worker;
        QMetaObject::invokeMethod(worker, [worker, ticket, pieces, match] { worker->findHits(ticket, pieces, match); });
    }
    return ticket;
}

void SearchIndex::dropQuestions()
{
    // Makes every ticket handed out so far older than the newest, without asking anything new.
    ++m_questions;
    ++m_hitSearches;
}

} // namespace search

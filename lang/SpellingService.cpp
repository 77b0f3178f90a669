/*
 * Keeps every dictionary call on one low-priority thread owned by the service. A plain QObject is
 * moved there to receive queued lambdas, and each answer comes back as a queued lambda on the
 * service's thread, which updates the caches and the pending sets. The first of start, request,
 * requestSuggestions or addWord creates the thread. Because the worker runs its lambdas in order,
 * the load queued by start precedes every question. A generation counter, raised whenever a word
 * becomes known, lets answers asked before that change be dropped. The destructor sets an atomic
 * flag the worker checks between words, then joins the thread.
 */
#include "lang/SpellingService.h"

#include "core/FileNotes.h"
#include "lang/PolishDictionary.h"
#include "lang/UserWordList.h"

#include <QThread>

namespace {

// Verdicts are small; a very long document's words still fit many times.
constexpr qsizetype VerdictMemory = 200000;
// Cap on cached suggestion lists; past it, the whole cache is cleared rather than trimmed.
constexpr qsizetype SuggestionMemory = 500;

} // namespace

SpellingService::SpellingService(const QString &userWordsFile, QObject *parent)
    : SpellingService(userWordsFile, QString(), parent)
{
}

SpellingService::SpellingService(const QString &userWordsFile, const QString &base, QObject *parent)
    : QObject(parent), m_userWordsFile(userWordsFile), m_base(base)
{
}

SpellingService::~SpellingService()
{
    // No thread exists when nothing ever called start, so there is nothing to stop.
    if (!m_thread)
        return;
    // What is still queued is dropped; the work under way stops at its next
    // word, a dictionary call under way ends first.
    m_stopping = true;
    m_thread->quit();
    m_thread->wait();
    // Deleted by hand only after the thread has ended, so no lambda can still be running on it. It
    // has no parent, since moveToThread refuses an object that has one.
    delete m_worker;
}

void SpellingService::start()
{
    // Start runs once. Later calls, including the implicit ones made by request and addWord,
    // return here.
    if (m_started)
        return;
    m_started = true;
    // Parented to the service, so the QThread object is deleted together with it.
    m_thread = new QThread(this);
    m_thread->setObjectName(QStringLiteral("spelling"));
    m_worker = new QObject;
    m_worker->moveToThread(m_thread);
    m_thread->start(QThread::LowPriority);
    // This lambda is first in the worker's queue, so the user's words are added before any later
    // verdict is computed.
    QMetaObject::invokeMethod(m_worker, [this] {
        PolishDictionary &dictionary = PolishDictionary::instance();
        const bool available = dictionary.available();
        if (available && !stopping()) {
            // The stop flag is handed on, so reading a long list halts between its parts.
            const UserWords list = ReadUserWords(m_userWordsFile, m_base, [this] { return stopping(); });
            if (!list.reason.isEmpty())
                privatefiles::Note(QStringLiteral("Słownik użytkownika nie został wczytany: ") + list.reason);
            for (const QString &word : list.words) {
                // Returns without posting readiness; the flag is set only by the destructor.
                if (stopping())
                    return;
                dictionary.addWord(word);
            }
        }
        // Readiness is posted even without a dictionary, with available false. Writing the flags
        // on the service's thread lets isReady read them plainly.
        QMetaObject::invokeMethod(this, [this, available] {
            m_ready = true;
            m_available = available;
            emit readyChanged();
        }, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
}

std::optional<bool> SpellingService::verdict(const QString &word) const
{
    // Checked before the cache, so ignored and added words stay right even after the cache is
    // cleared.
    if (m_ignored.contains(word) || m_added.contains(word))
        return true;
    const auto found = m_verdicts.constFind(word);
    if (found == m_verdicts.cend())
        return std::nullopt;
    return *found;
}

void SpellingService::request(const QStringList &words)
{
    QStringList asked;
    for (const QString &word : words) {
        // Used as a condition, the optional is true whenever a verdict is known, right or wrong.
        // So only unknown words not already in flight are asked.
        if (m_pending.contains(word) || verdict(word))
            continue;
        m_pending.insert(word);
        asked << word;
    }
    if (asked.isEmpty())
        return;
    start();
    // Captured now and sent back with the answer; answered compares it to the value current at
    // that time.
    const int generation = m_generation;
    QMetaObject::invokeMethod(m_worker, [this, asked, generation] {
        PolishDictionary &dictionary = PolishDictionary::instance();
        // Without a dictionary nothing can be called wrong.
        const bool available = dictionary.available();
        QHash<QString, bool> verdicts;
        for (const QString &word : asked) {
            if (stopping())
                return;
            // Without a dictionary, every word counts as right.
            verdicts.insert(word, !available || dictionary.knows(word));
        }
        QMetaObject::invokeMethod(this, [this, verdicts, generation] { answered(verdicts, generation); },
                                  Qt::QueuedConnection);
    }, Qt::QueuedConnection);
}

void SpellingService::answered(const QHash<QString, bool> &verdicts, int generation)
{
    // Cleared whole once past the cap; verdict then returns nullopt for each word until it is
    // asked again.
    if (m_verdicts.size() > VerdictMemory)
        m_verdicts.clear();
    for (auto it = verdicts.cbegin(); it != verdicts.cend(); ++it) {
        // Removed from pending even when the answer is stale. For example, a word asked at
        // generation 0 answered after addWord raised it to 1 is dropped, verdict gives nullopt,
        // and the next request asks again.
        m_pending.remove(it.key());
        // Asked before a word was added: the answer may be out of date, and
        // the next look asks again.
        if (generation == m_generation)
            m_verdicts.insert(it.key(), it.value());
    }
    emit verdictsArrived();
}

std::optional<QStringList> SpellingService::suggestions(const QString &word) const
{
    const auto found = m_suggestions.constFind(word);
    if (found == m_suggestions.cend())
        return std::nullopt;
    return *found;
}

void SpellingService::requestSuggestions(const QString &word)
{
    // One request per word is in flight at a time. A cached list is replaced only after the cache
    // is cleared.
    if (m_suggestions.contains(word) || m_suggesting.contains(word))
        return;
    m_suggesting.insert(word);
    start();
    QMetaObject::invokeMethod(m_worker, [this, word] {
        // suggestions waits for the load itself, so this may block the worker until the dictionary
        // is ready.
        const QStringList found = PolishDictionary::instance().suggestions(word, SuggestionLimit);
        QMetaObject::invokeMethod(this, [this, word, found] {
            // Cleared before inserting, so the answer just received survives.
            if (m_suggestions.size() > SuggestionMemory)
                m_suggestions.clear();
            m_suggesting.remove(word);
            m_suggestions.insert(word, found);
            emit suggestionsArrived(word);
        }, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
}

void SpellingService::ignore(const QString &word)
{
    m_ignored.insert(word);
    // Raising the generation discards every answer still on its way, not only this word's.
    ++m_generation;
    emit wordsChanged();
}

QString SpellingService::addWord(const QString &word)
{
    // On the caller's thread, but never waiting: a FIFO or a link in the
    // file's place is refused at once.
    const QString error = AddUserWord(m_userWordsFile, word, m_base);
    if (!error.isEmpty())
        privatefiles::Note(error);
    // m_added matches the exact spelling only; other letter cases rely on a fresh answer after the
    // dictionary's own addWord.
    m_added.insert(word);
    // The dictionary also knows the word's other letter cases now.
    for (auto it = m_verdicts.begin(); it != m_verdicts.end();) {
        if (it.key().compare(word, Qt::CaseInsensitive) == 0)
            it = m_verdicts.erase(it);
        else
            ++it;
    }
    ++m_generation;
    start();
    // Queued behind the load and ahead of any later request, so verdicts asked after this call see
    // the word.
    QMetaObject::invokeMethod(m_worker, [word] { PolishDictionary::instance().addWord(word); },
                              Qt::QueuedConnection);
    emit wordsChanged();
    // Even with an error text, the word stays known for the rest of the run.
    return error;
}

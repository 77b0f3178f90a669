#pragma once
// The spelling check's way to the dictionary. Every dictionary call runs on
// a thread of this service's own, never on the caller's: loading takes a
// second or two, a suggestion for a Polish word up to two seconds, and the
// dictionary serves one caller at a time, so a window that asked it directly
// could freeze. The caller asks, goes on, and hears the answers through the
// signals; what is known so far it reads at once from the service's memory.
//
// Known to the check are the dictionary's words, the user's own list (a
// UTF-8 file, one word a line, read when the dictionary loads and extended
// by addWord) and the words ignored for this run.
//
// The thread never keeps the program from ending: the service's end stops
// it between two words, of a request or of the user's list, and between
// parts of the list's file; only a dictionary call under way (a load or a
// suggestion, a second or two at most) is waited for. The list's file is
// never waited on (a FIFO or a link is refused at once, see UserWordList.h);
// why it was not read or written goes to the status bar (core/FileNotes.h).

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>

class QThread;

class SpellingService : public QObject {
    Q_OBJECT
public:
    // userWordsFile: the user's own word list (it need not exist yet).
    // base: the XDG folder above it, from which its folders are checked
    // (empty: the file's own folder).
    explicit SpellingService(const QString &userWordsFile, QObject *parent = nullptr);
    SpellingService(const QString &userWordsFile, const QString &base, QObject *parent = nullptr);
    // Stops the thread's work at the next word; waits for a dictionary call
    // under way, if any.
    ~SpellingService() override;

    QString userWordsFile() const { return m_userWordsFile; }

    // Starts loading the dictionary and the user's list; returns at once.
    void start();
    // The load is over (whether or not there is a dictionary).
    bool isReady() const { return m_ready; }
    // The load is over and found the dictionary.
    bool isAvailable() const { return m_available; }

    // Whether the word is spelt right, when that is known already; nullopt
    // when it is not (ask for it with request()). Ignored words are right.
    std::optional<bool> verdict(const QString &word) const;
    // Asks about the words whose verdict is not known nor asked for yet;
    // verdictsArrived() follows.
    void request(const QStringList &words);
    // Nothing asked is still unanswered.
    bool isIdle() const { return m_pending.isEmpty() && m_suggesting.isEmpty(); }

    // Up to six suggestions, once known; nullopt until then (ask with
    // requestSuggestions(); suggestionsArrived(word) follows).
    std::optional<QStringList> suggestions(const QString &word) const;
    void requestSuggestions(const QString &word);

    // Known for the rest of the run.
    void ignore(const QString &word);
    // Added to the user's list (the file) and known from now on. Returns an
    // error text when the file cannot be written, also noted for the status
    // bar; the word is then still known for this run.
    QString addWord(const QString &word);

    static constexpr int SuggestionLimit = 6;

signals:
    void readyChanged();
    void verdictsArrived();
    void suggestionsArrived(const QString &word);
    // Words became known (ignored or added): earlier verdicts may be wrong.
    void wordsChanged();

private:
    void answered(const QHash<QString, bool> &verdicts, int generation);

    bool stopping() const { return m_stopping.load(std::memory_order_relaxed); }

    QString m_userWordsFile;
    QString m_base;
    std::atomic<bool> m_stopping{false}; // asked on the thread
    QThread *m_thread = nullptr;
    QObject *m_worker = nullptr; // lives on m_thread
    bool m_started = false;
    bool m_ready = false;
    bool m_available = false;
    QHash<QString, bool> m_verdicts;
    QSet<QString> m_pending;
    QSet<QString> m_ignored;
    QSet<QString> m_added;
    int m_generation = 0; // counts the words made known
    QHash<QString, QStringList> m_suggestions;
    QSet<QString> m_suggesting;
};

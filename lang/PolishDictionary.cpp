/*
 * Wraps one hunspell object for the Polish dictionary, shared by the whole process and loaded once
 * on a thread of its own. startLoading launches the load through std::call_once and std::async and
 * keeps its shared future. available waits on that future and reports whether the object exists.
 * Every query then converts the word to ISO-8859-2, holds the mutex only for the hunspell call,
 * and converts the results back. When the files are missing, the load leaves the pointer null and
 * each query answers empty or false.
 */
#include "lang/PolishDictionary.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStringDecoder>
#include <QStringEncoder>

#include <hunspell.hxx>

#include <future>
#include <mutex>

struct PolishDictionary::Impl {
    // Guards the launch: however many threads call startLoading, only one async load ever starts.
    std::once_flag started;
    // Empty until startLoading. It is shared so that several threads can wait on the same load.
    std::shared_future<void> loaded;
    QMutex lock; // hunspell is not safe for two threads at once
    std::unique_ptr<Hunspell> hunspell;

    void load()
    {
        const QDir dir(folder());
        const QString aff = dir.filePath(QStringLiteral("pl_PL.aff"));
        const QString dic = dir.filePath(QStringLiteral("pl_PL.dic"));
        // Returning here leaves hunspell null but still completes the future, so waiters go on and
        // available answers false instead of blocking forever.
        if (!QFileInfo(aff).isReadable() || !QFileInfo(dic).isReadable())
            return;
        // Built before the lock is taken, so only the hand-over of the pointer is guarded.
        auto h = std::make_unique<Hunspell>(QFile::encodeName(aff).constData(), QFile::encodeName(dic).constData());
        QMutexLocker guard(&lock);
        hunspell = std::move(h);
    }
};

namespace {

// The dictionary's bytes for a word; nothing when ISO-8859-2 cannot hold it.
bool toDictionary(const QString &word, std::string &out)
{
    QStringEncoder encoder("ISO-8859-2");
    const QByteArray bytes = encoder.encode(word);
    // An empty word encodes to no bytes and is refused here as well, so hunspell never receives an
    // empty string.
    if (encoder.hasError() || bytes.isEmpty())
        return false;
    out.assign(bytes.constData(), size_t(bytes.size()));
    return true;
}

QString fromDictionary(const std::string &bytes)
{
    QStringDecoder decoder("ISO-8859-2");
    return decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

} // namespace

PolishDictionary &PolishDictionary::instance()
{
    // A function-local static is created once, even when several threads call this first. Nothing
    // is loaded until someone calls startLoading.
    static PolishDictionary dictionary;
    return dictionary;
}

QString PolishDictionary::folder()
{
    const QString given = qEnvironmentVariable("FOLIANTO_HUNSPELL_DIR");
    // The default is used both when the variable is unset and when it is set to an empty value.
    return given.isEmpty() ? QStringLiteral("/usr/share/hunspell") : given;
}

PolishDictionary::PolishDictionary() : d(std::make_unique<Impl>()) {}

PolishDictionary::~PolishDictionary()
{
    // A load still running uses the object: let it end first.
    if (d->loaded.valid())
        d->loaded.wait();
}

void PolishDictionary::startLoading()
{
    // call_once makes concurrent callers wait until the first has stored the future, so d->loaded
    // is valid after any return. The load itself runs on the async thread.
    std::call_once(d->started, [this] { d->loaded = std::async(std::launch::async, [this] { d->load(); }).share(); });
}

bool PolishDictionary::ready() const
{
    // valid() is tested first because waiting on a future that was never set is not allowed.
    // Before startLoading, the answer is therefore false.
    return d->loaded.valid() && d->loaded.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

bool PolishDictionary::available()
{
    startLoading();
    // Only the first waiters block, up to the whole load; once the future is ready this returns at
    // once.
    d->loaded.wait();
    // Taken because load assigns hunspell under this same mutex.
    QMutexLocker guard(&d->lock);
    return bool(d->hunspell);
}

bool PolishDictionary::knows(const QString &word)
{
    std::string bytes;
    if (!available() || !toDictionary(word, bytes))
        return false;
    QMutexLocker guard(&d->lock);
    // Not null here: available returned true and nothing resets the pointer.
    return d->hunspell->spell(bytes);
}

QStringList PolishDictionary::suggestions(const QString &word, int limit)
{
    std::string bytes;
    if (!available() || !toDictionary(word, bytes))
        return {};
    std::vector<std::string> found;
    {
        QMutexLocker guard(&d->lock);
        found = d->hunspell->suggest(bytes);
    }
    QStringList out;
    for (const std::string &s : found) {
        // The limit is checked before each append, so a limit of 0 gives an empty list, and 10
        // found with a limit of 6 keeps the first 6.
        if (out.size() >= limit)
            break;
        out << fromDictionary(s);
    }
    return out;
}

QStringList PolishDictionary::stems(const QString &word)
{
    std::string bytes;
    if (!available() || !toDictionary(word, bytes))
        return {};
    std::vector<std::string> found;
    {
        QMutexLocker guard(&d->lock);
        found = d->hunspell->stem(bytes);
    }
    QStringList out;
    for (const std::string &s : found) {
        // Lowering first lets "Umowa" and "umowa" collapse into the single entry "umowa".
        const QString stem = fromDictionary(s).toLower();
        if (!stem.isEmpty() && !out.contains(stem))
            out << stem;
    }
    return out;
}

void PolishDictionary::addWord(const QString &word)
{
    std::string bytes;
    if (!available() || !toDictionary(word, bytes))
        return;
    QMutexLocker guard(&d->lock);
    // The word lives only in this loaded Hunspell object, so it is known until the process ends.
    d->hunspell->add(bytes);
}

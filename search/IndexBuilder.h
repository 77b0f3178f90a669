#pragma once
// Brings the index up to date with the library, on a thread of its own over
// a connection of its own (never the shared transaction). One pass reads the
// catalogue (store/SnippetCatalog.h) with one statement, compares each
// snippet's record version with the one the index holds, drops what is gone
// and indexes what is new or changed, reading the rich text in small batches.
// What it has done is committed every second or so: readers see the results
// so far, and a pass stopped at any point (the program closing) leaves a
// usable index that the next pass completes.
//
// A pass that indexed much (the first build, say) ends by writing the index
// again compactly (IndexFolder::compact), so that it takes about half the
// room.
//
// The folder is checked before every pass (IndexFolder): one that is not
// the program's own is refused, and nothing is written.
//
// Hostile data stays in the background: a snippet stored larger than the
// blob ceiling, one that unpacks past it, or one that cannot be read at all
// is indexed by its title alone and logged; nothing is ever shown from here.

#include "search/IndexFolder.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

namespace fb {
class Session;
}
namespace Xapian {
class Database;
class WritableDatabase;
}
class SnippetCatalog;

namespace search {

class WordForms;

class IndexBuilder : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Done,    // the index holds the library as the catalogue showed it
        Busy,    // another copy of the program writes the index: try later
        Stopped, // the stop flag was raised; what was done is committed
        Failed,  // the database or the folder failed: reason says why
        Refused, // the folder or an entry in it is not the program's own: reason says why
    };
    Q_ENUM(Outcome)

    // session: a private connection (fb::Session::privateCopy()), used on
    // the builder's thread only. stop: raised by the owner to end a pass at
    // the next snippet.
    IndexBuilder(IndexFolder folder, std::unique_ptr<fb::Session> session, const std::atomic<bool> &stop);
    ~IndexBuilder() override;

public slots:
    // One pass; emits finished() at its end, whatever happened.
    void refresh();

signals:
    void progress(int done, int total);
    // A commit: readers may reopen and see more.
    void committed();
    // The index was written again compactly in the folder's place: readers
    // open it anew.
    void replaced();
    void finished(search::IndexBuilder::Outcome outcome, const QString &reason);

private:
    Outcome pass(QString &reason);
    Outcome indexSnippets(const SnippetCatalog &catalog, const QStringList &keys);
    void commitNow();
    void compactAfter(int indexed, qsizetype librarySize);
    void commitNowAndThen(int done, int total);

    IndexFolder m_folder;
    std::unique_ptr<fb::Session> m_session;
    const std::atomic<bool> &m_stop;
    std::unique_ptr<Xapian::WritableDatabase> m_writer;
    std::unique_ptr<WordForms> m_forms;
    qint64 m_lastCommit = 0;
    qint64 m_lastProgress = 0;
};

// What the index holds: every snippet's key and the record version it was
// indexed at (the rest of a catalogue row is left empty).
SnippetCatalog HeldCatalog(const Xapian::Database &index);

} // namespace search

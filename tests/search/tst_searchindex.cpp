// The index on a real database: how it follows changes made behind the
// program's back and by the program itself, a build stopped half-way, a
// folder that is damaged or not this program's, a folder or entries in it
// that are not the program's to write (refused, never written through, never
// waited on), hostile blobs, and two writers on one folder.

#include "search/SnippetDocument.h" // Xapian first

#include "lang/PolishDictionary.h"
#include "search/IndexBuilder.h"
#include "search/IndexFolder.h"
#include "search/SearchIndex.h"
#include "store/FbSession.h"
#include "store/SnippetCatalog.h"
#include "store/SnippetRows.h"
#include "store/StoreLimits.h"
#include "tests/common/TestDatabase.h"
#include "tests/common/ZlibBomb.h"
#include "tests/search/LegalLibrary.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace search;

namespace {

const QString Identity = QStringLiteral("0123456789abcdef0123456789abcdef01234567");

// Waits for the passes asked for so far; false when they did not end.
bool waitForPasses(SearchIndex &index)
{
    return QTest::qWaitFor([&] { return !index.state().building; }, 120000);
}

QStringList keysFound(SearchIndex &index, const QString &text)
{
    QStringList keys;
    for (const IndexedSnippet &snippet : index.search(text, 50).snippets)
        keys << snippet.key;
    return keys;
}

QStringList sorted(QStringList keys)
{
    keys.sort();
    return keys;
}

// What a folder holds: names, sizes and times, to see that nothing was
// written there.
QStringList contentsOf(const QString &folder)
{
    QStringList out;
    for (const QFileInfo &info : QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        out << QStringLiteral("%1 %2 %3").arg(info.fileName()).arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch());
    return out;
}

bool makeFifo(const QString &path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }

Xapian::doccount documentsIn(const QString &folder)
{
    return Xapian::Database(QFile::encodeName(folder).toStdString()).get_doccount();
}

} // namespace

class TestSearchIndex : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void changesBehindTheProgramsBack();
    void ownChangesAreIndexedAtOnce();
    void stopLeavesAUsableIndex();
    void stopOfARunningPass();
    void folderIsBuiltAgain_data();
    void folderIsBuiltAgain();
    void hostileFolderIsRefused_data();
    void hostileFolderIsRefused();
    void indexIsPrivate();
    void hostileBlobsAreIndexedByTitle();
    void secondWriterWaits();
    void compactCopyTakesTheFoldersPlace();

private:
    // An index over the fixture library in a folder of the test's own.
    std::unique_ptr<SearchIndex> openIndex();

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<QTemporaryDir> m_cache;
    QString m_folder;
};

void TestSearchIndex::initTestCase()
{
    if (!PolishDictionary::instance().available())
        QSKIP("no Polish dictionary (package hunspell-pl)");
}

void TestSearchIndex::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    LegalLibrary::fill();
    m_cache = std::make_unique<QTemporaryDir>();
    m_folder = m_cache->filePath(QStringLiteral("index/") + Identity);
}

void TestSearchIndex::cleanup()
{
    SetStoreLimits(StoreLimits());
    m_db.reset();
    m_cache.reset();
}

std::unique_ptr<SearchIndex> TestSearchIndex::openIndex()
{
    auto index = std::make_unique<SearchIndex>();
    index->openFolder(IndexFolder(m_folder, Identity));
    if (!waitForPasses(*index))
        return nullptr;
    return index;
}

void TestSearchIndex::changesBehindTheProgramsBack()
{
    std::unique_ptr<SearchIndex> index = openIndex();
    QVERIFY(index);
    QCOMPARE(keysFound(*index, "kaucja zwracana"), QStringList{"W01DW"});
    // An older client changes, deletes and adds rows with plain SQL.
    QVERIFY(ExecStatement(QStringLiteral("update kd_wycinki set wycinek=:w where gid=:g"),
                          {LegalLibrary::rtfOf(QStringLiteral("Depozyt przepada na rzecz Wynajmującego.")), "W01DW"},
                          QStringLiteral("bS")));
    QVERIFY(ExecStatement(QStringLiteral("delete from kd_wycinki where gid=:g"), {"W03DW"}));
    LibraryRows::insertSnippet("W20DW", QStringLiteral("Hipoteka"), "S1DS", " ",
                               LegalLibrary::rtfOf(QStringLiteral("Na nieruchomości ustanawia się hipotekę.")));
    index->refresh();
    QVERIFY(waitForPasses(*index));
    QCOMPARE(keysFound(*index, "depozyt przepada"), QStringList{"W01DW"});
    QCOMPARE(keysFound(*index, "zwracana"), QStringList{});
    QCOMPARE(keysFound(*index, "wypowiedzenie"), QStringList{});
    QCOMPARE(keysFound(*index, "hipoteka"), QStringList{"W20DW"});

    // The next copy of the program finds the index as it was left.
    index.reset();
    index = openIndex();
    QVERIFY(index);
    QCOMPARE(keysFound(*index, "depozyt"), QStringList{"W01DW"});
    QCOMPARE(int(documentsIn(m_folder)), LegalLibrary::snippets().size()); // one gone, one new
}

void TestSearchIndex::ownChangesAreIndexedAtOnce()
{
    const std::unique_ptr<SearchIndex> index = openIndex();
    QVERIFY(index);
    UpdateSnippetText("W02DW", LegalLibrary::rtfOf(QStringLiteral("Opłaty eksploatacyjne pokrywa Najemca.")));
    DeleteSnippet("W03DW");
    // No refresh asked: the change news starts a pass.
    QVERIFY(index->state().building);
    QVERIFY(waitForPasses(*index));
    QCOMPARE(keysFound(*index, "eksploatacyjne"), QStringList{"W02DW"});
    QCOMPARE(keysFound(*index, "wypowiedzenie"), QStringList{});
}

// The builder stops at the next snippet once the flag is up; what it did is
// committed, and the next pass does the rest.
void TestSearchIndex::stopLeavesAUsableIndex()
{
    for (int n = 0; n < 20; ++n)
        LibraryRows::insertSnippet(QStringLiteral("X%1DW").arg(n), QStringLiteral("Aneks %1").arg(n), "S1DS", " ",
                                   LegalLibrary::rtfOf(QStringLiteral("Aneks numer %1 do umowy najmu.").arg(n)));
    std::atomic<bool> stop{false};
    IndexBuilder builder(IndexFolder(m_folder, Identity), fb::Session::privateCopy(), stop);
    QList<IndexBuilder::Outcome> outcomes;
    connect(&builder, &IndexBuilder::finished, this, [&](IndexBuilder::Outcome o) { outcomes << o; });
    // As the program closing would: the flag goes up while the pass runs.
    bool stoppedOnce = false;
    connect(&builder, &IndexBuilder::progress, this, [&](int done, int total) {
        if (total > 0 && done == 0 && !stoppedOnce)
            stop = stoppedOnce = true;
    });
    builder.refresh();
    QCOMPARE(outcomes, QList<IndexBuilder::Outcome>{IndexBuilder::Outcome::Stopped});
    const int total = LegalLibrary::snippets().size() + 20;
    QVERIFY(int(documentsIn(m_folder)) < total);

    stop = false;
    builder.refresh();
    QCOMPARE(outcomes.last(), IndexBuilder::Outcome::Done);
    QCOMPARE(int(documentsIn(m_folder)), total);
}

void TestSearchIndex::stopOfARunningPass()
{
    for (int n = 0; n < 60; ++n)
        LibraryRows::insertSnippet(QStringLiteral("X%1DW").arg(n), QStringLiteral("Aneks %1").arg(n), "S1DS", " ",
                                   LegalLibrary::rtfOf(QStringLiteral("Aneks numer %1 do umowy najmu.").arg(n)));
    auto index = std::make_unique<SearchIndex>();
    index->openFolder(IndexFolder(m_folder, Identity));
    QVERIFY(QTest::qWaitFor([&] { return index->state().total > 0; }, 60000));
    index->stop(); // returns once the thread has ended
    QVERIFY(!index->state().building);
    index.reset();
    // Whatever was committed is a usable index, and a new start completes it.
    QVERIFY(documentsIn(m_folder) <= Xapian::doccount(LegalLibrary::snippets().size() + 60));
    index = openIndex();
    QVERIFY(index);
    QCOMPARE(int(documentsIn(m_folder)), LegalLibrary::snippets().size() + 60);
    QCOMPARE(keysFound(*index, "aneks 59"), QStringList{"X59DW"});
}

void TestSearchIndex::folderIsBuiltAgain_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("damaged version file") << "iamglass";
    QTest::newRow("damaged postings") << "postlist.glass";
    QTest::newRow("another database's index") << "identity";
    QTest::newRow("an older format") << "format";
}

void TestSearchIndex::folderIsBuiltAgain()
{
    QFETCH(QString, damage);
    {
        const std::unique_ptr<SearchIndex> index = openIndex();
        QVERIFY(index);
    }
    const std::string path = QFile::encodeName(m_folder).toStdString();
    if (damage == "identity" || damage == "format") {
        Xapian::WritableDatabase db(path, Xapian::DB_OPEN);
        db.set_metadata(damage == "identity" ? "folianto-database" : "folianto-format",
                        damage == "identity" ? "another" : "0");
        db.delete_document(KeyTerm("W01DW")); // what is there is not trusted
        db.commit();
    } else {
        QFile file(QDir(m_folder).filePath(damage));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("garbage, not an index");
    }
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("search index"));
    const std::unique_ptr<SearchIndex> index = openIndex();
    QVERIFY(index);
    QCOMPARE(index->state().failure, QString());
    QCOMPARE(sorted(keysFound(*index, "kaucja")), (QStringList{"W01DW", "W05DW"}));
    QCOMPARE(int(documentsIn(m_folder)), LegalLibrary::snippets().size());
}

void TestSearchIndex::hostileFolderIsRefused_data()
{
    QTest::addColumn<QString>("hostile");
    QTest::addColumn<bool>("builtBefore"); // the index is there before the hostile entry comes
    QTest::addColumn<QString>("reason");
    QTest::newRow("the folder is a link to the user's documents") << "folder link" << false
                                                                  << "to dowiązanie symboliczne";
    QTest::newRow("a folder above it is a link") << "parent link" << false << "to dowiązanie symboliczne";
    QTest::newRow("a file in the folder's place") << "file" << false << "w miejscu folderu stoi plik";
    QTest::newRow("a FIFO in the folder's place") << "fifo" << false << "to nie jest zwykły plik";
    QTest::newRow("a folder of another user") << "foreign" << false << "należy do innego użytkownika";
    QTest::newRow("an index file is a link to a document") << "file link" << true << "to dowiązanie symboliczne";
    QTest::newRow("a FIFO for the lock file") << "lock fifo" << true << "to nie jest zwykły plik";
    QTest::newRow("a file that sends the index elsewhere") << "stub" << true << "odsyła do indeksu w innym miejscu";
}

// The index's library follows links and waits on FIFOs: before it opens
// anything, the folder, the folders above it and the entries in it are
// checked. Whatever is not the program's own is refused with a reason,
// left as it is, and never written through; nothing waits.
void TestSearchIndex::hostileFolderIsRefused()
{
    QFETCH(QString, hostile);
    QFETCH(bool, builtBefore);
    QFETCH(QString, reason);
    if (hostile == "foreign" && ::geteuid() != 0)
        QSKIP("giving a folder to another user needs root");
    if (builtBefore)
        QVERIFY(openIndex());
    // The user's documents, which must stay as they are.
    const QString documents = m_cache->filePath(QStringLiteral("Dokumenty"));
    QVERIFY(QDir().mkpath(documents));
    {
        QFile letter(documents + QStringLiteral("/pismo.odt"));
        QVERIFY(letter.open(QIODevice::WriteOnly));
        letter.write("treść pisma");
    }
    const QString indexFolder = QFileInfo(m_folder).path();
    if (hostile == "folder link") {
        QVERIFY(QDir().mkpath(indexFolder));
        QVERIFY(QFile::link(documents, m_folder));
    } else if (hostile == "parent link") {
        QVERIFY(QFile::link(documents, indexFolder));
    } else if (hostile == "file") {
        QVERIFY(QDir().mkpath(indexFolder));
        QFile file(m_folder);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("remote nowhere:1\n");
    } else if (hostile == "fifo") {
        QVERIFY(QDir().mkpath(indexFolder));
        QVERIFY(makeFifo(m_folder));
    } else if (hostile == "foreign") {
        QVERIFY(QDir().mkpath(m_folder));
        QCOMPARE(::chown(QFile::encodeName(m_folder).constData(), 65534, 65534), 0);
    } else if (hostile == "file link") {
        const QString table = m_folder + QStringLiteral("/postlist.glass");
        QVERIFY(QFile::remove(table));
        QVERIFY(QFile::link(documents + QStringLiteral("/pismo.odt"), table));
    } else if (hostile == "lock fifo") {
        QVERIFY(QFile::remove(m_folder + QStringLiteral("/flintlock")));
        QVERIFY(makeFifo(m_folder + QStringLiteral("/flintlock")));
    } else if (hostile == "stub") {
        for (const QString &name : QDir(m_folder).entryList(QDir::Files))
            QVERIFY(QFile::remove(m_folder + u'/' + name));
        QFile stub(m_folder + QStringLiteral("/XAPIANDB"));
        QVERIFY(stub.open(QIODevice::WriteOnly));
        stub.write(QFile::encodeName("auto " + documents + "/indeks\n"));
    }
    const QStringList before = contentsOf(documents);
    const QStringList folderBefore = contentsOf(m_folder);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("search index: .*" + reason));
    auto index = std::make_unique<SearchIndex>();
    // The folders below the cache are the program's, as in the program.
    index->openFolder(IndexFolder(m_folder, Identity, m_cache->path()));
    QVERIFY(waitForPasses(*index));
    QVERIFY2(index->state().refused.contains(reason), qPrintable(index->state().refused));
    QVERIFY(index->search("kaucja", 50).snippets.isEmpty());
    index.reset();
    QCOMPARE(contentsOf(documents), before);
    QCOMPARE(contentsOf(m_folder), folderBefore);
}

// The index is the user's alone: its folder 0700, its files 0600, whatever
// the process's mask of modes.
void TestSearchIndex::indexIsPrivate()
{
    const mode_t mask = ::umask(022);
    const std::unique_ptr<SearchIndex> index = openIndex();
    ::umask(mask);
    QVERIFY(index);
    const auto modeOf = [](const QString &path) {
        struct stat st {};
        ::lstat(QFile::encodeName(path).constData(), &st);
        return st.st_mode & 07777;
    };
    QCOMPARE(modeOf(m_folder), mode_t(0700));
    const QStringList files = QDir(m_folder).entryList(QDir::Files);
    QVERIFY(files.size() >= 3);
    for (const QString &file : files)
        QCOMPARE(modeOf(m_folder + u'/' + file), mode_t(0600));
}

// Nothing hostile is shown from the background: the text is left out, the
// title is indexed, and the reason goes to the log.
void TestSearchIndex::hostileBlobsAreIndexedByTitle()
{
    StoreLimits limits;
    limits.blobCeilingBytes = 1024 * 1024;
    SetStoreLimits(limits);
    auto insertStored = [](const char *key, const QString &title, const QByteArray &stored) {
        QVERIFY(ExecStatement(QStringLiteral("insert into kd_wycinki (gid, tytul, gids, gidg, wycinek) "
                                             "values (:g, :t, 'S1DS', ' ', :w)"),
                              {key, title, stored}, QStringLiteral("SSB")));
    };
    insertStored("B1DW", QStringLiteral("Bomba rozpakowania"), ZlibBomb(8)); // 8 MB unpacked
    insertStored("B2DW", QStringLiteral("Olbrzymi zapis"), QByteArray(2 * 1024 * 1024, 'x'));
    insertStored("B3DW", QStringLiteral("Uszkodzony zapis"), QByteArray("not a zlib stream at all"));
    for (int i = 0; i < 3; ++i)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("indexed by its title alone"));
    const std::unique_ptr<SearchIndex> index = openIndex();
    QVERIFY(index);
    QCOMPARE(index->state().failure, QString());
    QCOMPARE(keysFound(*index, "bomba"), QStringList{"B1DW"});
    QCOMPARE(keysFound(*index, "olbrzymi"), QStringList{"B2DW"});
    QCOMPARE(keysFound(*index, "uszkodzony"), QStringList{"B3DW"});
    const SearchResults bomb = index->search("bomba", 1);
    QVERIFY(bomb.snippets.first().textLeftOut);
    QVERIFY(bomb.snippets.first().text.isEmpty());
    // The others are indexed as ever.
    QCOMPARE(sorted(keysFound(*index, "kaucja")), (QStringList{"W01DW", "W05DW"}));
}

// One copy writes; the other reads what is committed and writes later.
void TestSearchIndex::secondWriterWaits()
{
    {
        const std::unique_ptr<SearchIndex> first = openIndex();
        QVERIFY(first);
    }
    DeleteSnippet("W03DW");
    std::unique_ptr<Xapian::WritableDatabase> other;
    const IndexFolder folder(m_folder, Identity);
    QCOMPARE(folder.openForWriting(other), IndexFolder::Opened::Ready);
    std::unique_ptr<Xapian::WritableDatabase> again;
    QCOMPARE(folder.openForWriting(again), IndexFolder::Opened::Busy);

    auto index = std::make_unique<SearchIndex>();
    index->openFolder(folder);
    QVERIFY(waitForPasses(*index));
    QVERIFY(index->state().busy);
    // It reads meanwhile: the deleted snippet is still in the index.
    QCOMPARE(keysFound(*index, "wypowiedzenie"), QStringList{"W03DW"});
    other.reset(); // the other copy is done
    QVERIFY(QTest::qWaitFor([&] { return !index->state().busy && !index->state().building; }, 60000));
    QCOMPARE(keysFound(*index, "wypowiedzenie"), QStringList{});
}

// A big pass ends by writing the index again compactly: the copy takes the
// folder's place in one step and the old index (and its lock) goes.
void TestSearchIndex::compactCopyTakesTheFoldersPlace()
{
    {
        const std::unique_ptr<SearchIndex> index = openIndex();
        QVERIFY(index);
    }
    const IndexFolder folder(m_folder, Identity);
    std::unique_ptr<Xapian::WritableDatabase> writer;
    QCOMPARE(folder.openForWriting(writer), IndexFolder::Opened::Ready);
    const QString copy = m_folder + QStringLiteral(".compact");
    // The program closing during the copy: everything stays as it was.
    QVERIFY(!folder.compact(writer, [] { return true; }));
    QVERIFY(writer);
    QVERIFY(!QFileInfo::exists(copy));

    QVERIFY(folder.compact(writer, [] { return false; }));
    QVERIFY(!writer);
    QVERIFY(!QFileInfo::exists(copy));
    QCOMPARE(int(documentsIn(m_folder)), LegalLibrary::snippets().size());
    std::unique_ptr<Xapian::WritableDatabase> next;
    QCOMPARE(folder.openForWriting(next), IndexFolder::Opened::Ready);
    next.reset();
    const std::unique_ptr<SearchIndex> index = openIndex();
    QVERIFY(index);
    QCOMPARE(sorted(keysFound(*index, "kaucja")), (QStringList{"W01DW", "W05DW"}));
}

QTEST_MAIN(TestSearchIndex)
#include "tst_searchindex.moc"

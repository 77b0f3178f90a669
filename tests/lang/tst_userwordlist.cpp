// The user's spelling list on disk: read and added to only as a regular file
// of the user's in real folders of his, never waited on (a FIFO is refused
// at once), never written through a link, bounded in size, and its reading
// stops when asked to.

#include "lang/UserWordList.h"
#include "tests/common/PrivateMount.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

mode_t modeOf(const QString &path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

// A list of `count` different words, one a line.
QByteArray listOf(int count)
{
    QByteArray list;
    list.reserve(qsizetype(count) * 12);
    for (int n = 0; n < count; ++n)
        list += "słowo" + QByteArray::number(n) + '\n';
    return list;
}

const QString AddFailed = QStringLiteral("Nie można zapisać słownika użytkownika: ");

} // namespace

class TestUserWordList : public QObject {
    Q_OBJECT
private slots:
    void readAndAdd();
    void hostilePlace_data();
    void hostilePlace();
    void listPastTheBound();
    void readingStopsWhenAsked();
};

void TestUserWordList::readAndAdd()
{
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("data"));
    const QString file = base + QStringLiteral("/Norvex/Folianto/slownik.txt");
    const UserWords none = ReadUserWords(file, base);
    QVERIFY(none.words.isEmpty());
    QVERIFY(none.reason.isEmpty());

    QCOMPARE(AddUserWord(file, QStringLiteral("Żółw"), base), QString());
    QCOMPARE(AddUserWord(file, QStringLiteral(" Żółw "), base), QString()); // already there
    QCOMPARE(AddUserWord(file, QStringLiteral("Łęg"), base), QString());
    QCOMPARE(contentOf(file), QStringLiteral("Żółw\nŁęg\n").toUtf8());
    QCOMPARE(modeOf(file), mode_t(0600));
    QCOMPARE(modeOf(base + QStringLiteral("/Norvex/Folianto")), mode_t(0700));

    // Edited by hand: blank lines, blanks and CRs are not words, repeats count once.
    put(file, "Vellumarium\r\n\n  Tessarówka  \nVellumarium\nbez-końca");
    QCOMPARE(ReadUserWords(file, base).words, (QStringList{"Vellumarium", "Tessarówka", "bez-końca"}));
    QCOMPARE(AddUserWord(file, QStringLiteral("Łęg"), base), QString());
    QCOMPARE(ReadUserWords(file, base).words, (QStringList{"Vellumarium", "Tessarówka", "bez-końca", "Łęg"}));
}

void TestUserWordList::hostilePlace_data()
{
    // What stands where the list or a folder above it goes.
    QTest::addColumn<QString>("kind");
    QTest::newRow("link to the user's document") << "link";
    QTest::newRow("dangling link") << "dangling";
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("device") << "device";
    QTest::newRow("folder") << "folder";
    QTest::newRow("another user's file") << "foreign";
    QTest::newRow("folder above: a link") << "folder link";
    QTest::newRow("folder above: a file") << "folder file";
    QTest::newRow("folder above: another user's") << "foreign folder";
    QTest::newRow("read-only file system") << "read-only";
    QTest::newRow("full file system") << "full";
}

// Refused at once with the reason, read as no words, and nothing written
// through or over what stands there. On a read-only or full file system the
// list is still read and the word not added, with the reason.
void TestUserWordList::hostilePlace()
{
    QFETCH(QString, kind);
    if ((kind.startsWith("foreign") || kind == "device") && ::geteuid() != 0)
        QSKIP("another user's entry or a device node needs root");
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("data"));
    const QString folder = base + QStringLiteral("/Norvex/Folianto");
    const QString file = folder + QStringLiteral("/slownik.txt");
    const QByteArray file8 = QFile::encodeName(file);
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath(QStringLiteral("document.txt"));
    put(victim, "the user's own document");
    QVERIFY(QDir().mkpath(folder));
    std::unique_ptr<privatemount::Tmpfs> mount;

    if (kind == "link")
        QVERIFY(QFile::link(victim, file));
    else if (kind == "dangling")
        QVERIFY(QFile::link(elsewhere.filePath(QStringLiteral("nowhere")), file));
    else if (kind == "fifo")
        QCOMPARE(::mkfifo(file8.constData(), 0600), 0);
    else if (kind == "device")
        QCOMPARE(::mknod(file8.constData(), S_IFCHR | 0600, makedev(1, 5)), 0);
    else if (kind == "folder")
        QVERIFY(QDir().mkdir(file));
    else if (kind == "foreign") {
        put(file, "obce\n");
        QCOMPARE(::chown(file8.constData(), 65534, 65534), 0);
    } else if (kind == "folder link" || kind == "folder file" || kind == "foreign folder") {
        put(elsewhere.filePath(QStringLiteral("slownik.txt")), "Cudze\n");
        QVERIFY(QDir(folder).removeRecursively());
        if (kind == "folder link")
            QVERIFY(QFile::link(elsewhere.path(), folder));
        else if (kind == "folder file")
            put(folder, "x");
        else {
            QVERIFY(QDir().mkpath(folder));
            put(file, "Cudze\n");
            QCOMPARE(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
        }
    } else {
        mount = std::make_unique<privatemount::Tmpfs>(folder, kind == "full" ? 16 * 1024 : 64 * 1024);
        if (!mount->isMounted())
            QSKIP(qPrintable(mount->error()));
        put(file, "Żółw\n");
        if (kind == "read-only")
            QVERIFY(mount->makeReadOnly());
        else // the rest of the room taken
            put(folder + QStringLiteral("/filler"), QByteArray(12 * 1024, 'x'));
    }

    QElapsedTimer clock;
    clock.start();
    const UserWords read = ReadUserWords(file, base);
    const QString added = AddUserWord(file, QStringLiteral("Nowe"), base);
    QVERIFY2(clock.elapsed() < 2000, "nothing may block");

    if (kind == "read-only" || kind == "full") {
        QCOMPARE(read.words, QStringList{"Żółw"});
        QVERIFY2(added.startsWith(AddFailed), qPrintable(added));
        QVERIFY2(added.contains(kind == "full" ? QStringLiteral("brak miejsca na dysku")
                                               : QStringLiteral("tylko do odczytu")),
                 qPrintable(added));
        QCOMPARE(contentOf(file), QStringLiteral("Żółw\n").toUtf8());
        if (kind == "full")
            QCOMPARE(QDir(folder).entryList(QDir::Files), (QStringList{"filler", "slownik.txt"}));
        return;
    }
    QVERIFY(read.words.isEmpty());
    QVERIFY2(!read.reason.isEmpty(), "the reason is given");
    QVERIFY2(added.startsWith(AddFailed), qPrintable(added));
    QCOMPARE(contentOf(victim), QByteArray("the user's own document"));
    QVERIFY(!QFileInfo::exists(elsewhere.filePath(QStringLiteral("nowhere"))));
    if (kind == "fifo")
        QVERIFY(QFileInfo(file).exists() && !QFileInfo(file).isFile());
    if (kind == "link" || kind == "dangling")
        QVERIFY(QFileInfo(file).isSymLink());
    if (kind == "foreign")
        QCOMPARE(contentOf(file), QByteArray("obce\n"));
    if (kind == "folder link" || kind == "folder file" || kind == "foreign folder")
        QCOMPARE(contentOf(elsewhere.filePath(QStringLiteral("slownik.txt"))), QByteArray("Cudze\n"));
}

// A list of a million words is past the bound: it is neither read nor added
// to (adding rewrites it whole), and saying so takes no time.
void TestUserWordList::listPastTheBound()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("slownik.txt"));
    const QByteArray million = listOf(1000000);
    QVERIFY(million.size() > UserWordListLimit);
    put(file, million);
    QElapsedTimer clock;
    clock.start();
    const UserWords read = ReadUserWords(file);
    QVERIFY(read.words.isEmpty());
    QVERIFY2(read.reason.contains(QStringLiteral("plik za duży (najwyżej 4 MB)")), qPrintable(read.reason));
    const QString added = AddUserWord(file, QStringLiteral("Nowe"));
    QVERIFY2(added.startsWith(AddFailed), qPrintable(added));
    QVERIFY2(clock.elapsed() < 2000, "refused at once");
    QCOMPARE(QFileInfo(file).size(), million.size());

    // Just under the bound it is read whole.
    put(file, listOf(300000));
    QVERIFY(QFileInfo(file).size() <= UserWordListLimit);
    QCOMPARE(ReadUserWords(file).words.size(), 300000);
}

// The reading asks between parts whether to stop; once told, it gives no
// words and says it was stopped.
void TestUserWordList::readingStopsWhenAsked()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("slownik.txt"));
    put(file, listOf(300000));
    for (const int stopAfter : {1, 40, 70}) { // in the file's bytes, in its lines
        int asked = 0;
        const UserWords read = ReadUserWords(file, {}, [&] { return ++asked >= stopAfter; });
        QVERIFY(read.cancelled);
        QVERIFY(read.words.isEmpty());
        QCOMPARE(asked, stopAfter);
    }
    int asked = 0;
    const UserWords whole = ReadUserWords(file, {}, [&] { return ++asked < 0; });
    QVERIFY(!whole.cancelled);
    QCOMPARE(whole.words.size(), 300000);
    QVERIFY2(asked > 60, "asked between parts of the file and of its lines");
}

QTEST_GUILESS_MAIN(TestUserWordList)
#include "tst_userwordlist.moc"

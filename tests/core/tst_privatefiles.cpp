// The program's private files: what stands where a file or folder of ours is
// expected (a link, a FIFO, a device, a file for a folder) is refused without
// blocking and never written through; what is written is private and
// replaces the old content whole.

#include "core/PrivateFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace privatefiles;

namespace {

// Gives an empty array when the file cannot be opened, so an absent file and an empty one compare
// alike.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QVERIFY returns from this helper only, so a failed open is recorded as a failure but the calling
// test goes on.
void put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// lstat reports a link itself rather than its target; if lstat fails, st stays zeroed and the
// result is 0. The mask keeps the permission and special bits.
mode_t modeOf(const QString &path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

} // namespace

class TestPrivateFiles : public QObject {
    Q_OBJECT
private slots:
    void hostileFile_data();
    void hostileFile();
    void writeIsPrivateAndWhole();
    void readLimit();
    void folders_data();
    void folders();
    void createNeverReplaces();
    void reasons();
};

// What stands at the file's place before the program reads or writes it.
void TestPrivateFiles::hostileFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("link to another file") << "link";
    QTest::newRow("dangling link") << "dangling";
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("device") << "device";
    QTest::newRow("folder") << "folder";
    QTest::newRow("another user's file") << "foreign";
}

void TestPrivateFiles::hostileFile()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    // place is where the program keeps its file; victim is what a link may point at, and it must
    // keep its content.
    const QString place = dir.filePath("values.json");
    const QString victim = dir.filePath("victim.txt");
    put(victim, "the user's own document");
    if (kind == "link")
        QVERIFY(QFile::link(victim, place));
    else if (kind == "dangling")
        QVERIFY(QFile::link(dir.filePath("nowhere"), place));
    else if (kind == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(place).constData(), 0600), 0);
    else if (kind == "device")
        QVERIFY(QFile::link("/dev/zero", place)); // replaced below by the real node when allowed
    else if (kind == "folder")
        QVERIFY(QDir().mkdir(place));
    else if (kind == "foreign") {
        // Only root can give a file away, so without root this row is skipped.
        if (::geteuid() != 0)
            QSKIP("giving a file to another user needs root");
        put(place, "someone else's");
        // As root the test runs as uid 0, so 65534 is another owner.
        QCOMPARE(::chown(QFile::encodeName(place).constData(), 65534, 65534), 0);
    }
    // As root, the link made above is replaced by a character device node; without root the row
    // tests the link to /dev/zero instead.
    if (kind == "device" && ::geteuid() == 0) {
        QFile::remove(place);
        QCOMPARE(::mknod(QFile::encodeName(place).constData(), S_IFCHR | 0600, makedev(1, 5)), 0);
    }

    // One timer covers the read, the open and the write, so a blocking open of the FIFO on any of
    // them fails the check below.
    QElapsedTimer clock;
    clock.start();
    // The 1 MiB limit is far above anything here, so a refusal cannot come from the size.
    const ReadResult read = ReadFile(place, 1 << 20);
    QCOMPARE(read.status, ReadResult::Refused);
    QVERIFY(!read.reason.isEmpty());
    QString reason;
    QCOMPARE(OpenForReading(place, &reason), -1);
    QVERIFY(!reason.isEmpty());

    // WriteFile returns an empty string on success, so a non-empty one means the write was
    // refused.
    QVERIFY(!WriteFile(place, "written through").isEmpty());
    QVERIFY2(clock.elapsed() < 2000, "a FIFO must not block");
    QCOMPARE(contentOf(victim), QByteArray("the user's own document"));
    if (kind == "foreign")
        QCOMPARE(contentOf(place), QByteArray("someone else's"));
    // A write through the dangling link would have created its target.
    QVERIFY(!QFile::exists(dir.filePath("nowhere")));
    // Nothing left beside it either.
    const QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    // Only victim and place remain: a refused write leaves no temporary file beside them.
    QCOMPARE(left.size(), 2);
}

void TestPrivateFiles::writeIsPrivateAndWhole()
{
    QTemporaryDir dir;
    const QString place = dir.filePath("a.json");
    // The second write is longer than the first and must read back exactly, with nothing left over
    // from the old content.
    QCOMPARE(WriteFile(place, "first"), QString());
    QCOMPARE(modeOf(place), mode_t(0600));
    QCOMPARE(WriteFile(place, "second, longer"), QString());
    QCOMPARE(contentOf(place), QByteArray("second, longer"));
    QCOMPARE(ReadFile(place, 100).bytes, QByteArray("second, longer"));

    // Two files replaced together: both new files are written before either
    // takes its place.
    QString reason;
    // Both new files exist beside their targets before either ReplaceWith, and the old content of
    // place is still read in between.
    const auto one = WriteBeside(dir.filePath("b.rtf"), "B", &reason);
    const auto two = WriteBeside(place, "A2", &reason);
    QVERIFY(one && two);
    QCOMPARE(contentOf(place), QByteArray("second, longer"));
    QCOMPARE(ReplaceWith(*one, dir.filePath("b.rtf")), QString());
    QCOMPARE(ReplaceWith(*two, place), QString());
    QCOMPARE(contentOf(place), QByteArray("A2"));
    QVERIFY(Remove(place));
    QVERIFY(!QFile::exists(place));
    // Removing a file that is already gone still counts as success.
    QVERIFY(Remove(place));
}

void TestPrivateFiles::readLimit()
{
    QTemporaryDir dir;
    const QString place = dir.filePath("big");
    put(place, QByteArray(5000, 'x'));
    // The limit is inclusive: 5000 bytes pass a limit of 5000, and one byte less refuses them.
    QCOMPARE(ReadFile(place, 5000).status, ReadResult::Read);
    const ReadResult big = ReadFile(place, 4999);
    QCOMPARE(big.status, ReadResult::TooLarge);
    // A refused read still reports the file's real size but carries no bytes.
    QCOMPARE(big.size, qint64(5000));
    QVERIFY(big.bytes.isEmpty());
    QCOMPARE(ReadFile(dir.filePath("absent"), 10).status, ReadResult::Missing);
}

void TestPrivateFiles::folders_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<bool>("usable");
    // An empty obstacle means nothing is made before the check.
    QTest::newRow("nothing there yet") << "" << true;
    QTest::newRow("a folder of ours") << "folder" << true;
    QTest::newRow("a file where the folder goes") << "file" << false;
    QTest::newRow("a link to another folder") << "link" << false;
    QTest::newRow("a link above it") << "parent link" << false;
}

void TestPrivateFiles::folders()
{
    QFETCH(QString, obstacle);
    QFETCH(bool, usable);
    QTemporaryDir dir;
    const QString base = dir.filePath("cache");
    // The folder lies several levels below base; the obstacles are put at index or at Folianto on
    // the way down.
    const QString folder = base + "/Norvex/Folianto/index/abc";
    QTemporaryDir elsewhere;
    QVERIFY(QDir().mkpath(base + "/Norvex/Folianto"));
    if (obstacle == "folder")
        QVERIFY(QDir().mkpath(folder));
    else if (obstacle == "file")
        put(base + "/Norvex/Folianto/index", "x");
    else if (obstacle == "link")
        QVERIFY(QFile::link(elsewhere.path(), base + "/Norvex/Folianto/index"));
    else if (obstacle == "parent link") {
        QVERIFY(QDir(base + "/Norvex/Folianto").removeRecursively());
        QVERIFY(QFile::link(elsewhere.path(), base + "/Norvex/Folianto"));
    }

    // The reader's check makes nothing and says the same.
    const bool existed = EntryAt(folder) != Entry::Missing;
    // An empty result from CheckFolder means usable; the next line checks that it created nothing.
    QCOMPARE(CheckFolder(base, folder).isEmpty(), usable);
    QCOMPARE(EntryAt(folder) != Entry::Missing, existed);

    const QString reason = EnsureFolder(base, folder);
    QCOMPARE(reason.isEmpty(), usable);
    if (usable) {
        QCOMPARE(EntryAt(folder), Entry::Folder);
        // The 0700 mode is checked only when EnsureFolder made index itself.
        if (obstacle.isEmpty())
            QCOMPARE(modeOf(base + "/Norvex/Folianto/index"), mode_t(0700));
    }
    // Nothing may have been made in the folder that a link points to.
    QVERIFY(QDir(elsewhere.path()).isEmpty());
    // A folder that is not under base is refused.
    QVERIFY(!EnsureFolder(base, dir.filePath("outside")).isEmpty());
}

// A file made only where nothing stands: whole and private, and never over
// a file, a link or a FIFO that is there (the caller is told).
void TestPrivateFiles::createNeverReplaces()
{
    QTemporaryDir dir;
    const QString place = dir.filePath("content.key");
    bool existed = true;
    // existed starts true, so the call must set it to false.
    QCOMPARE(CreateNewFile(place, "first", &existed), QString());
    QVERIFY(!existed);
    QCOMPARE(contentOf(place), QByteArray("first"));
    QCOMPARE(modeOf(place), mode_t(0600));
    // A second call still returns no error, but reports existed and leaves the first content in
    // place.
    QCOMPARE(CreateNewFile(place, "second", &existed), QString());
    QVERIFY(existed);
    QCOMPARE(contentOf(place), QByteArray("first"));

    const QString link = dir.filePath("link");
    QVERIFY(QFile::link(dir.filePath("nowhere"), link));
    // A dangling link counts as something already there; it is not followed, so its target is not
    // created.
    QCOMPARE(CreateNewFile(link, "x", &existed), QString());
    QVERIFY(existed);
    QVERIFY(!QFile::exists(dir.filePath("nowhere")));
    const QString fifo = dir.filePath("fifo");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QCOMPARE(CreateNewFile(fifo, "x", &existed), QString());
    QVERIFY(existed);
    // Only content.key, the link and the FIFO are there: nothing was made beside them.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size(), 3);
    // Folders that are missing on the way are not created, and a reason is returned.
    QVERIFY(!CreateNewFile(dir.filePath("no/such/folder/x"), "x").isEmpty());
}

void TestPrivateFiles::reasons()
{
    // ENOSPC and EDQUOT give the same text.
    QCOMPARE(ReasonOfErrno(ENOSPC), QStringLiteral("brak miejsca na dysku"));
    QCOMPARE(ReasonOfErrno(EDQUOT), QStringLiteral("brak miejsca na dysku"));
    QCOMPARE(ReasonOfErrno(EACCES), QStringLiteral("brak uprawnień"));
    QCOMPARE(ReasonOfErrno(EROFS), QStringLiteral("system plików tylko do odczytu"));
    // An errno without a text of its own still gives its number in the reason.
    QVERIFY(ReasonOfErrno(EBADMSG).contains(QString::number(EBADMSG)));
}

QTEST_GUILESS_MAIN(TestPrivateFiles)
#include "tst_privatefiles.moc"

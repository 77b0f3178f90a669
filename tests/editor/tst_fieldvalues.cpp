// The file of remembered field values and its folder are the user's own: a
// link, FIFO or device in their place is refused without waiting and never
// written through; a damaged or too large file is moved aside before a new
// one is written, so the values of the other schemas in it are not lost; a
// read-only or full disk is told with its reason and the earlier file stays.

#include "editor/FieldValues.h"
#include "editor/FieldsPane.h"
#include "editor/RichEdit.h"
#include "tests/common/PrivateMount.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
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
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

mode_t modeOf(const QString &path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode;
}

// The message remember() throws; empty when it wrote.
QString rememberFailure(FieldValues &values, const QString &schema)
{
    try {
        values.remember(schema);
    } catch (const FieldValuesError &error) {
        return error.text();
    }
    return {};
}

const QByteArray TwoSchemas = R"({"format": 1, "schemas": {"S1DS": {"najemca": "Jan"}, "S2DS": {"najemca": "Ewa"}}})";

} // namespace

class TestFieldValues : public QObject {
    Q_OBJECT
private slots:
    void init();
    void hostilePlaces_data();
    void hostilePlaces();
    void writtenPrivately();
    void movedAsideBeforeWritten_data();
    void movedAsideBeforeWritten();
    void readOnlyOrFullDisk_data();
    void readOnlyOrFullDisk();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_base;   // stands for the user's data folder
    QString m_folder; // "pola" in it
    QString m_file;
};

void TestFieldValues::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_base = m_dir->filePath(QStringLiteral("dane"));
    m_folder = m_base + QStringLiteral("/pola");
    m_file = m_folder + QStringLiteral("/baza.json");
    QVERIFY(QDir().mkpath(m_base));
}

void TestFieldValues::hostilePlaces_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("file: a link to another file") << "file" << "link" << "to dowiązanie symboliczne";
    QTest::newRow("file: a link to nowhere") << "file" << "dangling" << "to dowiązanie symboliczne";
    QTest::newRow("file: a FIFO") << "file" << "fifo" << "to nie jest zwykły plik";
    QTest::newRow("file: a device") << "file" << "device" << "to nie jest zwykły plik";
    QTest::newRow("file: a folder") << "file" << "folder" << "to folder, nie plik";
    QTest::newRow("folder: a link to another folder") << "folder" << "link" << "to dowiązanie symboliczne";
    QTest::newRow("folder: a file") << "folder" << "file" << "w miejscu folderu stoi plik";
    QTest::newRow("folder: a FIFO") << "folder" << "fifo" << "to nie jest zwykły plik";
}

void TestFieldValues::hostilePlaces()
{
    QFETCH(QString, place);
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const QString victimFolder = m_dir->filePath(QStringLiteral("Dokumenty"));
    const QString victimFile = victimFolder + QStringLiteral("/umowa.json");
    QVERIFY(QDir().mkpath(victimFolder));
    put(victimFile, TwoSchemas);
    if (place == "file")
        QVERIFY(QDir().mkpath(m_folder));
    const QString hostile = place == "file" ? m_file : m_folder;
    const QByteArray name = QFile::encodeName(hostile);
    if (kind == "link")
        QVERIFY(QFile::link(place == "file" ? victimFile : victimFolder, hostile));
    else if (kind == "dangling")
        QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("nic")), hostile));
    else if (kind == "fifo")
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    else if (kind == "device")
        QCOMPARE(::mknod(name.constData(), S_IFCHR | 0600, makedev(1, 3)), 0);
    else if (kind == "folder")
        QVERIFY(QDir().mkpath(hostile));
    else
        put(hostile, "plik");
    const mode_t before = modeOf(hostile);

    // Read as the window reads it at start: at once, with a note.
    RichEdit editor;
    FieldsPane pane(&editor);
    QSignalSpy notes(&pane, &FieldsPane::note);
    pane.setValuesFile(m_file, m_base);
    QCOMPARE(notes.size(), 1);
    const QString note = notes.first().first().toString();
    QVERIFY2(note.contains(QDir::toNativeSeparators(hostile) + QStringLiteral(": ") + reason), qPrintable(note));

    FieldValues values;
    QCOMPARE(values.readFile(m_file, m_base), FieldValues::FileState::Refused);
    QVERIFY(values.valuesOf(QStringLiteral("S1DS")).isEmpty()); // nothing read through it
    values.setValue(QStringLiteral("S1DS"), QStringLiteral("najemca"), QStringLiteral("Anna"));
    const QString failure = rememberFailure(values, QStringLiteral("S1DS"));
    QVERIFY2(failure.startsWith(QStringLiteral("Nie można zapisać wartości pól")) && failure.contains(reason),
             qPrintable(failure));

    QCOMPARE(contentOf(victimFile), TwoSchemas);
    QCOMPARE(QDir(victimFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("umowa.json")});
    QCOMPARE(modeOf(hostile), before);
}

void TestFieldValues::writtenPrivately()
{
    FieldValues values;
    QCOMPARE(values.readFile(m_file, m_base), FieldValues::FileState::Absent);
    values.setValue(QStringLiteral("S1DS"), QStringLiteral("najemca"), QStringLiteral("Jan"));
    QCOMPARE(rememberFailure(values, QStringLiteral("S1DS")), QString());
    QCOMPARE(modeOf(m_folder) & 07777, mode_t(0700));
    QCOMPARE(modeOf(m_file) & 07777, mode_t(0600));
    QCOMPARE(QDir(m_folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("baza.json")});
}

// A file that cannot be read goes to "uszkodzone" beside it, named with the
// time, before anything is written; the note says where. One at the limit
// is still read.
void TestFieldValues::movedAsideBeforeWritten_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("said");
    QByteArray padded = TwoSchemas;
    padded.append(QByteArray(FieldValues::FileLimitBytes - padded.size(), ' '));
    QTest::newRow("cut short") << TwoSchemas.chopped(3) << int(FieldValues::FileState::Damaged) << "był uszkodzony";
    QTest::newRow("a value not a text") << QByteArray(R"({"format": 1, "schemas": {"S1DS": {"najemca": 5}}})")
                                         << int(FieldValues::FileState::Damaged) << "był uszkodzony";
    QTest::newRow("one byte past the limit") << padded + ' ' << int(FieldValues::FileState::TooLarge)
                                              << "był za duży (10 MB, najwyżej 10 MB)";
    QTest::newRow("at the limit") << padded << int(FieldValues::FileState::Read) << "";
}

void TestFieldValues::movedAsideBeforeWritten()
{
    QFETCH(QByteArray, content);
    QFETCH(int, state);
    QFETCH(QString, said);
    QVERIFY(QDir().mkpath(m_folder));
    const QString aside = m_folder + QStringLiteral("/uszkodzone");
    // Two in the same second keep both.
    QStringList before;
    for (int round = 1; round <= 2; ++round) {
        put(m_file, content);
        FieldValues values;
        QCOMPARE(int(values.readFile(m_file, m_base)), state);
        if (said.isEmpty()) {
            QCOMPARE(values.fileNote(), QString());
            QCOMPARE(values.valuesOf(QStringLiteral("S2DS")).value(QStringLiteral("najemca")), QStringLiteral("Ewa"));
            QVERIFY(!QDir(aside).exists());
            return;
        }
        QStringList moved = QDir(aside).entryList(QDir::Files);
        QCOMPARE(moved.size(), round);
        for (const QString &earlier : std::as_const(before))
            moved.removeOne(earlier);
        before = QDir(aside).entryList(QDir::Files);
        QVERIFY2(moved.first().startsWith(QStringLiteral("baza-")) && moved.first().endsWith(QStringLiteral(".json")),
                 qPrintable(moved.first()));
        const QString movedFile = aside + u'/' + moved.first();
        QCOMPARE(values.fileNote(), QStringLiteral("Plik zapamiętanych wartości pól %1: przeniesiono go do „%2”.")
                                        .arg(said, QDir::toNativeSeparators(movedFile)));
        QCOMPARE(contentOf(movedFile), content);
        QCOMPARE(modeOf(aside) & 07777, mode_t(0700));

        values.setValue(QStringLiteral("S3DS"), QStringLiteral("miasto"), QStringLiteral("Kraków"));
        QCOMPARE(rememberFailure(values, QStringLiteral("S3DS")), QString());
        QCOMPARE(FieldValues::FromJson(contentOf(m_file))->value(QStringLiteral("S3DS")).value(QStringLiteral("miasto")),
                 QStringLiteral("Kraków"));
        QCOMPARE(contentOf(movedFile), content);
    }
}

// The earlier file stays whole, and the reason is named.
void TestFieldValues::readOnlyOrFullDisk_data()
{
    QTest::addColumn<bool>("full");
    QTest::newRow("read only") << false;
    QTest::newRow("full") << true;
}

void TestFieldValues::readOnlyOrFullDisk()
{
    QFETCH(bool, full);
    if (!privatemount::Available())
        QSKIP("no mount namespace of the test's own (it takes root): no read-only or full folder to try");
    QCOMPARE(privatemount::MountTmpfs(m_folder, 16 * 1024), QString());
    const auto unmount = qScopeGuard([&] { privatemount::Unmount(m_folder); });
    put(m_file, TwoSchemas);

    FieldValues values;
    QCOMPARE(values.readFile(m_file, m_base), FieldValues::FileState::Read);
    if (!full)
        QCOMPARE(privatemount::RemountReadOnly(m_folder), QString());
    values.setValue(QStringLiteral("S1DS"), QStringLiteral("najemca"), QStringLiteral("Jan ").repeated(full ? 8000 : 1));
    const QString failure = rememberFailure(values, QStringLiteral("S1DS"));
    const QString reason = full ? QStringLiteral("brak miejsca na dysku") : QStringLiteral("system plików tylko do odczytu");
    QVERIFY2(failure.endsWith(reason), qPrintable(failure));
    QCOMPARE(contentOf(m_file), TwoSchemas);
    QCOMPARE(QDir(m_folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("baza.json")});
}

int main(int argc, char **argv)
{
    // Before any thread: read-only and full folders are mounted in it.
    privatemount::EnterOwnNamespace();
    QApplication app(argc, argv);
    TestFieldValues test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fieldvalues.moc"

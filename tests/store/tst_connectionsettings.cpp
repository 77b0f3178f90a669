// The host's per-user setting, the connection cipher file and the login.
// Runs against a private configuration folder, never the user's own.

#include "store/ConnectionSettings.h"
#include "store/Failure.h"
#include "store/StoreLimits.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <QElapsedTimer>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs the openssl command-line tool; returns its standard output.
QByteArray OpenSsl(const QStringList &args, const QByteArray &input, bool *ok)
{
    QProcess p;
    // A tool that is not installed fails here; ok is then false and nothing is written to the
    // process.
    p.start(QStringLiteral("openssl"), args);
    if (!p.waitForStarted()) {
        *ok = false;
        return {};
    }
    p.write(input);
    p.closeWriteChannel();
    // Closing the write channel first lets openssl see the end of its input and exit; the wait
    // uses Qt's default 30-second limit.
    p.waitForFinished();
    *ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return p.readAllStandardOutput();
}

// Makes a cipher file's text with the openssl tool alone: the key is the
// SHA-1 of the pass phrase plus four zero bytes, the IV the encryption of a
// zero block. wrap leaves openssl's 64-column line breaks in.
QByteArray EncryptWithTool(const QByteArray &plain, const QByteArray &passPhrase, bool wrap, bool *ok)
{
    const QByteArray digestLine = OpenSsl({"dgst", "-sha1", "-r"}, passPhrase, ok);
    if (!*ok)
        return {};
    // `dgst -r` starts its line with the 40 hex digits of the SHA-1. Eight zero digits more make
    // 48 hex digits, which is 24 bytes, the AES-192 key length.
    const QString key = QString::fromLatin1(digestLine.left(40)) + QStringLiteral("00000000");
    // A single zero block encrypted in ECB mode without padding gives exactly 16 bytes, which
    // become the IV. Any other size is treated as a failure.
    const QByteArray iv = OpenSsl({"enc", "-aes-192-ecb", "-K", key, "-nopad"}, QByteArray(16, '\0'), ok);
    if (!*ok || iv.size() != 16)
        return *ok = false, QByteArray();
    QStringList args{"enc", "-aes-192-cfb8", "-K", key, "-iv", QString::fromLatin1(iv.toHex()), "-a"};
    if (!wrap)
        args << "-A";
    return OpenSsl(args, plain, ok);
}

bool HaveOpenSslTool()
{
    QProcess p;
    p.start(QStringLiteral("openssl"), {QStringLiteral("version")});
    // This is true only when openssl both starts and exits with code 0.
    return p.waitForStarted() && p.waitForFinished() && p.exitCode() == 0;
}

// There are three CRLF-ended lines, so splitting on '\n' gives four parts, the last one empty. The
// non-ASCII byte shows that bytes pass through encryption and decryption unchanged.
const QByteArray ConnectionLines =
    "UserName=SYSDBA\r\nPassword=tajne has\xB3o\r\nAlias=baza.example:/srv/firebird/tessaro.fdb\r\n";

} // namespace

// Each slot is one test case, and each `_data` slot supplies rows for the slot of the same name.
// `init` runs before every row, so each row starts without a settings file.
class TestConnectionSettings : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void readConnectionString_data();
    void readConnectionString();
    void missingSettingsFileIsCreated();
    void unreadableSettingsGiveEmptyText();

    void isCipherFileName_data();
    void isCipherFileName();

    void readFileTextKeepsBytes();
    void readFileTextMissingFile();
    void readFileTextRefuses_data();
    void readFileTextRefuses();
    void connectionFileText_data();
    void connectionFileText();
    void settingsFileIsPrivate();
    void storeLimits_data();
    void storeLimits();

    void unscrambleText_data();
    void unscrambleText();

    void loginDefaultsAndOverrides();
    void cipherPassPhrase();

    void decryptFileMadeByTool_data();
    void decryptFileMadeByTool();
    void decryptTruncatedGivesPrefix();
    void decryptGarbage_data();
    void decryptGarbage();

private:
    void writeSetting(const char *key, const QVariant &value);
    QString settingsFile() const;

    // This temporary folder serves as the configuration home for the whole run. It is deleted when
    // the test object is destroyed.
    QTemporaryDir m_config;
};

void TestConnectionSettings::initTestCase()
{
    QVERIFY(m_config.isValid());
    // Before the first QSettings: it fixes its folders once per process.
    // (QStandardPaths' test mode would send it to ~/.qttest instead.)
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    // Both `settingsFile` and `writeSetting` use the same organization and application names in
    // user scope.
    const QString file = settingsFile();
    // If the path were not inside the temporary folder, the tests would read and overwrite the
    // user's real settings.
    QVERIFY2(file.startsWith(m_config.path()), qPrintable(file));
}

void TestConnectionSettings::init()
{
    // This removes the organization's folder, and with it the settings file, so no value written
    // by an earlier row leaks into the next.
    QDir(m_config.path() + QStringLiteral("/Norvex")).removeRecursively();
}

QString TestConnectionSettings::settingsFile() const
{
    // Only the file name is asked for and nothing is set, so this does not create the file;
    // `missingSettingsFileIsCreated` depends on that.
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Norvex"),
                     QStringLiteral("Tessaro")).fileName();
}

void TestConnectionSettings::writeSetting(const char *key, const QVariant &value)
{
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Norvex"),
                QStringLiteral("Tessaro"));
    // Values go into the "init" group, the same group as the hand-written file in
    // `unreadableSettingsGiveEmptyText`.
    s.beginGroup(QStringLiteral("init"));
    s.setValue(QLatin1String(key), value);
    s.endGroup();
    // `sync` puts the value on disk before the code under test opens the file with a settings
    // object of its own.
    s.sync();
    QCOMPARE(s.status(), QSettings::NoError);
}

void TestConnectionSettings::readConnectionString_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("remote") << true << QVariant(QStringLiteral("serwer:/dane/tessaro.fdb"))
                            << "serwer:/dane/tessaro.fdb";
    QTest::newRow("local path with Polish letters")
        << true << QVariant(QStringLiteral("/home/łukasz/bazy/ąę.fdb")) << "/home/łukasz/bazy/ąę.fdb";
    QTest::newRow("cipher file name") << true << QVariant(QStringLiteral("/etc/norvex/baza.CIP"))
                                      << "/etc/norvex/baza.CIP";
    QTest::newRow("path with a comma") << true << QVariant(QStringLiteral("/a,b/x.fdb")) << "/a,b/x.fdb";
    QTest::newRow("present but empty") << true << QVariant(QString()) << "";
    // A value that is not a single string reads as empty text rather than a joined list.
    QTest::newRow("not a string") << true << QVariant(QStringList{"a", "b"}) << "";
    // With present false, nothing is written, so the key is absent from the file.
    QTest::newRow("missing") << false << QVariant() << "";
}

void TestConnectionSettings::readConnectionString()
{
    QFETCH(bool, present);
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    if (present)
        writeSetting(ConnectionSettingsKeys::ServerName, value);
    QCOMPARE(ReadConnectionString(), expected);
}

void TestConnectionSettings::missingSettingsFileIsCreated()
{
    const QString file = settingsFile();
    // Because `init` deleted the folder, the file cannot exist yet.
    QVERIFY(!QFile::exists(file));
    QCOMPARE(ReadConnectionString(), QString());
    // Reading a missing file creates it and still returns empty text.
    QVERIFY(QFile::exists(file));
    // An existing file is left as it is.
    writeSetting(ConnectionSettingsKeys::ServerName, QStringLiteral("host:/x.fdb"));
    QCOMPARE(ReadConnectionString(), QStringLiteral("host:/x.fdb"));
    // A second read returns the same value, so the read leaves an existing file untouched.
    QCOMPARE(ReadConnectionString(), QStringLiteral("host:/x.fdb"));
}

void TestConnectionSettings::unreadableSettingsGiveEmptyText()
{
    // Permission bits do not stop root, so the file could not be made unreadable.
    if (::geteuid() == 0)
        QSKIP("root reads any file");
    // Written directly, so that no settings object has the content cached.
    QVERIFY(QDir().mkpath(m_config.path() + QStringLiteral("/Norvex")));
    QFile file(settingsFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[init]\nserverName=unreadable:/x.fdb\n");
    file.close();
    // Empty permissions mean mode 0, so the owner cannot read the file either.
    QVERIFY(file.setPermissions(QFileDevice::Permissions()));
    const QString result = ReadConnectionString();
    // Permissions are restored before the comparison, so a failing QCOMPARE still leaves a file
    // the temporary folder can delete.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QCOMPARE(result, QString());
}

void TestConnectionSettings::isCipherFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("expected");
    QTest::newRow("upper case") << "x.CIP" << true;
    QTest::newRow("lower case") << "x.cip" << true;
    QTest::newRow("mixed case") << "a.CiP" << true;
    QTest::newRow("ending alone") << ".CIP" << true;
    QTest::newRow("full path") << "/etc/norvex/polaczenie.cip" << true;
    QTest::newRow("three characters") << "abc" << false;
    QTest::newRow("longer ending") << "x.cipx" << false;
    // Only the first ".cip" found counts, and it must end the name. Here it stands at position 1
    // while the name is 9 characters long, so the result is false.
    QTest::newRow("first occurrence decides") << "x.CIP.CIP" << false;
    QTest::newRow("ending in the middle") << "a.cip/b.fdb" << false;
    QTest::newRow("without the dot") << "xCIP" << false;
    QTest::newRow("remote database") << "serwer:/dane/tessaro.fdb" << false;
    // Case is ignored only for plain letters; 'İ' is not taken as 'i'.
    QTest::newRow("dotted capital I is not i") << QStringLiteral("x.cİp") << false;
    QTest::newRow("empty") << "" << false;
}

void TestConnectionSettings::isCipherFileName()
{
    QFETCH(QString, name);
    QFETCH(bool, expected);
    QCOMPARE(IsCipherFileName(name), expected);
}

void TestConnectionSettings::readFileTextKeepsBytes()
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("połączenie.cip"));
    // The explicit length keeps the embedded zero byte and the bytes after it. Without the length,
    // the constructor would stop at the zero.
    QByteArray bytes("line one\r\nline two\n\0\xFF\xB9 end", 25);
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    QCOMPARE(ReadFileText(name), bytes);

    QFile empty(dir.filePath(QStringLiteral("empty.cip")));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    // An empty file gives an empty array, not an error.
    QCOMPARE(ReadFileText(empty.fileName()), QByteArray());
}

void TestConnectionSettings::readFileTextMissingFile()
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("brak.cip"));
    try {
        ReadFileText(name);
        QFAIL("no error for a missing file");
    } catch (const StoreError &e) {
        // The message has to name the file it could not read.
        QVERIFY2(e.text().contains(name), qPrintable(e.text()));
        QVERIFY2(e.text().startsWith(QStringLiteral("Nie mogę odczytać pliku połączenia")), qPrintable(e.text()));
    }
    // A folder is not a file either.
    QVERIFY_THROWS_EXCEPTION(StoreError, ReadFileText(dir.path()));
}

// Anything but a small regular file is refused at once: a FIFO would block
// the start until somebody writes into it, a device or a huge file would
// fill the memory.
void TestConnectionSettings::readFileTextRefuses_data()
{
    // `kind` chooses the obstacle to build, and `words` is the part of the error text expected for
    // it.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("words");
    QTest::newRow("FIFO") << "fifo" << "nie jest zwykły plik";
    QTest::newRow("device") << "/dev/zero" << "nie jest zwykły plik";
    QTest::newRow("folder") << "folder" << "nie jest zwykły plik";
    QTest::newRow("100 MB") << "100 MB" << "za duży";
    // This size is one byte over 64 KiB; the row shows the size limit is reached just above that.
    QTest::newRow("64 KB and one byte") << "65537" << "za duży";
}

void TestConnectionSettings::readFileTextRefuses()
{
    QFETCH(QString, kind);
    QFETCH(QString, words);
    QTemporaryDir dir;
    QString name = dir.filePath(QStringLiteral("baza.cip"));
    if (kind == "fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);
    } else if (kind == "folder") {
        QVERIFY(QDir().mkpath(name));
    } else if (kind.startsWith('/')) {
        // A kind that starts with '/' is used as the path itself, here an existing device.
        name = kind;
    } else {
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Resizing a new, empty file makes it sparse: 100 << 20 is 104857600 bytes long without
        // writing them.
        QVERIFY(file.resize(kind == "100 MB" ? 100LL << 20 : kind.toLongLong())); // sparse
    }
    QElapsedTimer clock;
    clock.start();
    try {
        ReadFileText(name);
        QFAIL("read");
    } catch (const StoreError &e) {
        QVERIFY2(e.text().contains(words), qPrintable(e.text()));
        QVERIFY2(e.text().contains(QDir::toNativeSeparators(name)), qPrintable(e.text()));
    }
    // The five-second limit proves the refusal comes before any blocking open or full read.
    QVERIFY(clock.elapsed() < 5000);
}

void TestConnectionSettings::connectionFileText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // Both this row and the UTF-8 row must give the same text, so the function accepts either
    // encoding.
    QTest::newRow("CP1250, as the host writes") << QByteArray("Alias=/srv/ksi\xEAgowo\x9C\xE6.fdb")
                                                << QStringLiteral("Alias=/srv/księgowość.fdb");
    QTest::newRow("UTF-8") << QStringLiteral("Alias=/srv/księgowość.fdb").toUtf8()
                           << QStringLiteral("Alias=/srv/księgowość.fdb");
    QTest::newRow("ASCII") << QByteArray("UserName=SYSDBA") << QStringLiteral("UserName=SYSDBA");
}

void TestConnectionSettings::connectionFileText()
{
    QFETCH(QByteArray, bytes);
    // QTEST compares the result with the row's "text" column.
    QTEST(ConnectionFileText(bytes), "text");
}

// The settings may hold the database password.
void TestConnectionSettings::settingsFileIsPrivate()
{
    const QString file = settingsFile();
    const QString folder = QFileInfo(file).path();
    const auto mode = [](const QString &path) {
        struct stat st {};
        // This keeps only the permission bits and gives -1 when `stat` fails, so a missing path
        // can never equal 0700 or 0600.
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    // Made private when created ...
    QCOMPARE(ReadConnectionString(), QString());
    // The first read both creates the folder and restricts it to its owner.
    QCOMPARE(mode(folder), 0700);
    QCOMPARE(mode(file), 0600);
    // ... and stays so when a value is written into it.
    writeSetting(ConnectionSettingsKeys::DatabasePassword, QStringLiteral("tajne"));
    QCOMPARE(mode(file), 0600);
    // A file and folder that others could read are closed.
    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                              | QFile::ReadOther | QFile::ExeOther));
    // Reading the password has to narrow the loosened modes back down, as the next two checks
    // show.
    QCOMPARE(DatabasePassword(), QStringLiteral("tajne"));
    QCOMPARE(mode(folder), 0700);
    QCOMPARE(mode(file), 0600);
}

void TestConnectionSettings::storeLimits_data()
{
    // Each entry is split at its first '=' into a key and a value, which is written as text.
    QTest::addColumn<QStringList>("settings"); // key=value
    // Sizes are in MB; for example the default 64 becomes 64 << 20 = 67108864 bytes.
    QTest::addColumn<QList<qint64>>("expected"); // MB, connect, lock, idle, statement, cache MB
    QTest::newRow("defaults") << QStringList{} << QList<qint64>{64, 15, 10, 60, 60, 256};
    QTest::newRow("set") << QStringList{"blobLimitMB=8", "connectTimeout=3", "lockTimeout=1", "idleCommit=0",
                                        "statementTimeout=5", "contentCacheMB=12"}
                         << QList<qint64>{8, 3, 1, 0, 5, 12};
    QTest::newRow("cache off") << QStringList{"contentCacheMB=0"} << QList<qint64>{64, 15, 10, 60, 60, 0};
    // Values that are not whole numbers, including "1.5" and an empty value, fall back to the
    // defaults.
    QTest::newRow("not numbers") << QStringList{"blobLimitMB=dużo", "connectTimeout=", "lockTimeout=1.5", "idleCommit=x",
                                                "statementTimeout=minuta", "contentCacheMB=dużo"}
                                 << QList<qint64>{64, 15, 10, 60, 60, 256};
    // Zero is refused for blobLimitMB, lockTimeout and statementTimeout. The "set" and "cache off"
    // rows show that 0 is accepted for idleCommit and contentCacheMB.
    QTest::newRow("out of range") << QStringList{"blobLimitMB=0", "connectTimeout=-5", "lockTimeout=0", "idleCommit=-1",
                                                 "statementTimeout=0", "contentCacheMB=-1"}
                                  << QList<qint64>{64, 15, 10, 60, 60, 256};
}

void TestConnectionSettings::storeLimits()
{
    QFETCH(QStringList, settings);
    QFETCH(QList<qint64>, expected);
    for (const QString &line : settings)
        writeSetting(line.section(u'=', 0, 0).toLatin1().constData(), line.section(u'=', 1));
    const StoreLimits limits = ReadStoreLimits();
    QCOMPARE(limits.blobCeilingBytes, expected[0] << 20);
    QCOMPARE(qint64(limits.connectTimeoutSeconds), expected[1]);
    QCOMPARE(qint64(limits.lockTimeoutSeconds), expected[2]);
    QCOMPARE(qint64(limits.idleCommitSeconds), expected[3]);
    QCOMPARE(qint64(limits.statementTimeoutSeconds), expected[4]);
    QCOMPARE(limits.contentCacheBytes, expected[5] << 20);
}

void TestConnectionSettings::unscrambleText_data()
{
    QTest::addColumn<QByteArray>("scrambled");
    QTest::addColumn<QByteArray>("plain");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    // Each plain byte is the scrambled byte plus 0x1F, modulo 256: 0x22 + 0x1F = 0x41 'A'.
    QTest::newRow("letters") << QByteArray("\x22\x46\x4A") << QByteArray("Aei");
    // 0xE1 + 0x1F = 0x100, which wraps to 0x00, so a zero byte can appear in the output.
    QTest::newRow("wraps past 255") << QByteArray("\xE1\xFF\xF0") << QByteArray("\x00\x1E\x0F", 3);
    QTest::newRow("zero byte") << QByteArray("\x00", 1) << QByteArray("\x1F");
}

void TestConnectionSettings::unscrambleText()
{
    QFETCH(QByteArray, scrambled);
    QFETCH(QByteArray, plain);
    QCOMPARE(UnscrambleText(scrambled), plain);
}

void TestConnectionSettings::loginDefaultsAndOverrides()
{
    // With nothing set, a built-in password is used. The parameter text joins the user and
    // password lines with a bare '\r'.
    QCOMPARE(DatabasePassword(), QStringLiteral("tallowrim"));
    QCOMPARE(DatabaseParameterText(), QStringLiteral("user_name=SYSDBA\rpassword=tallowrim"));
    writeSetting(ConnectionSettingsKeys::DatabasePassword, QStringLiteral("inne hasło"));
    QCOMPARE(DatabasePassword(), QStringLiteral("inne hasło"));
    QCOMPARE(DatabaseParameterText(), QStringLiteral("user_name=SYSDBA\rpassword=inne hasło"));
}

void TestConnectionSettings::cipherPassPhrase()
{
    const QByteArray builtIn = CipherPassPhrase();
    // The built-in phrase is 32 printable ASCII characters with no spaces or control bytes.
    QCOMPARE(builtIn.size(), 32);
    for (char c : builtIn)
        QVERIFY(c > ' ' && c < 127);
    writeSetting(ConnectionSettingsKeys::CipherPassPhrase, QStringLiteral("własne hasło"));
    // Each 'ł' becomes the single byte 0xB3, so the phrase is not UTF-8. The 'a' is written as
    // \x61 because a plain "a" after \xB3 would be read as part of the hex escape.
    QCOMPARE(CipherPassPhrase(), QByteArray("w\xB3\x61sne has\xB3o"));
}

void TestConnectionSettings::decryptFileMadeByTool_data()
{
    QTest::addColumn<QByteArray>("passPhrase");
    QTest::addColumn<bool>("wrap");
    QTest::newRow("built-in pass phrase") << CipherPassPhrase() << false;
    QTest::newRow("other pass phrase, wrapped lines") << QByteArray("abc") << true;
    // An empty pass phrase still gives a usable key, since the digest of no input has the usual
    // length.
    QTest::newRow("empty pass phrase") << QByteArray() << false;
}

void TestConnectionSettings::decryptFileMadeByTool()
{
    if (!HaveOpenSslTool())
        QSKIP("the openssl command-line tool is not installed");
    QFETCH(QByteArray, passPhrase);
    QFETCH(bool, wrap);
    bool ok = false;
    const QByteArray cipherText = EncryptWithTool(ConnectionLines, passPhrase, wrap, &ok);
    QVERIFY(ok);
    // The test takes a newline anywhere but at the last character as a sign of wrapping. The text
    // here is longer than 64 Base64 characters, so wrapped output has one.
    QCOMPARE(cipherText.contains('\n') && cipherText.indexOf('\n') < cipherText.size() - 1, wrap);

    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("baza.CIP")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(cipherText);
    file.close();
    // This is the same path the program takes: the raw file bytes, wrapped or not, go straight to
    // `DecryptText`.
    const QByteArray plain = DecryptText(ReadFileText(file.fileName()), passPhrase);
    QCOMPARE(plain, ConnectionLines);
    // The decrypted text must keep its CRLF line ends, giving four parts.
    QCOMPARE(plain.split('\n').size(), 4);

    // A wrong pass phrase gives other bytes, not an error: the mode has no check.
    QVERIFY(DecryptText(cipherText, passPhrase + "x") != ConnectionLines);
}

void TestConnectionSettings::decryptTruncatedGivesPrefix()
{
    if (!HaveOpenSslTool())
        QSKIP("the openssl command-line tool is not installed");
    bool ok = false;
    const QByteArray cipherText = EncryptWithTool(ConnectionLines, "k", false, &ok);
    QVERIFY(ok);
    // Each 8-bit step needs only earlier cipher bytes, so a shortened file
    // decrypts to the start of the text.
    const QByteArray data = QByteArray::fromBase64(cipherText.trimmed()).left(20);
    // The first 20 raw bytes re-encode to 28 Base64 characters with one '=' of padding, and they
    // must give exactly the first 20 plain bytes.
    QCOMPARE(DecryptText(data.toBase64(), "k"), ConnectionLines.left(20));
}

void TestConnectionSettings::decryptGarbage_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("blanks and line ends") << QByteArray(" \r\n\t");
    QTest::newRow("not Base64") << QByteArray("UserName=SYSDBA");
    // This is seven characters, one short of a full group.
    QTest::newRow("length not a multiple of four") << QByteArray("QUJDRA=");
    QTest::newRow("one character too few") << QByteArray("QUJ");
    QTest::newRow("padding in the middle") << QByteArray("QU==QUJD");
    // Characters of the URL-safe alphabet are refused, so only the standard alphabet is accepted.
    QTest::newRow("URL alphabet") << QByteArray("ab-_");
    // The length gives all four bytes, including the leading zero.
    QTest::newRow("binary") << QByteArray("\x00\xFF\x80\x01", 4);
}

void TestConnectionSettings::decryptGarbage()
{
    QFETCH(QByteArray, text);
    try {
        // Every row must throw, whatever the pass phrase; an empty input is an error as well, not
        // an empty result.
        DecryptText(text, "pass");
        QFAIL("no error for text that is not Base64");
    } catch (const StoreError &e) {
        QVERIFY(!e.text().isEmpty());
    }
}

// This creates a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestConnectionSettings)
#include "tst_connectionsettings.moc"

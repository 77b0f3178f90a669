// The program speaks Polish whatever locale it is started with (C, POSIX or
// one that is not installed), keeps a real installed locale's language, and
// reaches a server database whose path has Polish letters under LANG=C.
//
// The locale is fixed once per process, so each case runs this executable
// again as a child with the environment under test; the child starts as the
// program does and prints what it got.

#include "app/PolishLocale.h"
#include "app/ProgramStart.h"
#include "editor/DateCommands.h"
#include "store/Tables.h"
#include "store/mojeDB.h"
#include "tests/common/TestDatabase.h"

#include <QApplication>
#include <QDate>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

#include <langinfo.h>

namespace {

constexpr char ProbeVariable[] = "FOLIANTO_LOCALE_PROBE";
constexpr char DatabaseVariable[] = "FOLIANTO_LOCALE_PROBE_DATABASE";

// The child: starts as the program does, then prints one "name=value" line
// for each thing the test looks at.
int probe(int argc, char **argv)
{
    Unit1::ChooseUiLanguage();
    QApplication app(argc, argv);
    Unit1::StartApplication(app);
    const QDate day(2026, 12, 13);
    std::printf("date=%s\n", qPrintable(DateCommands::Dat2Caption(day, QLocale::system())));
    std::printf("number=%s\n", qPrintable(QLocale().toString(18431)));
    std::printf("system=%s\n", qPrintable(QLocale::system().name()));
    std::printf("codeset=%s\n", nl_langinfo(CODESET));
    const QString database = qEnvironmentVariable(DatabaseVariable);
    if (!database.isEmpty()) {
        const bool connected = ConnectDatabase(database, TestParameterText());
        std::printf("connected=%s\n", connected ? "yes" : qPrintable(LastConnectionFailure().reason.simplified()));
        CloseDatabase();
    }
    return 0;
}

// Runs the probe with LANG (and LC_ALL when given) set as named and every
// other locale variable removed; its lines as a map.
QMap<QString, QString> runProbe(const QString &lang, const QString &all = QString(),
                                const QString &database = QString())
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &name : env.keys()) {
        if (name.startsWith(QLatin1String("LC_")) || name == QLatin1String("LANGUAGE"))
            env.remove(name);
    }
    env.insert(QStringLiteral("LANG"), lang);
    if (!all.isEmpty())
        env.insert(QStringLiteral("LC_ALL"), all);
    env.insert(QLatin1String(ProbeVariable), QStringLiteral("1"));
    if (!database.isEmpty())
        env.insert(QLatin1String(DatabaseVariable), database);
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    child.waitForFinished(120000);
    QMap<QString, QString> lines;
    for (const QString &line : QString::fromUtf8(child.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
        lines.insert(line.section(u'=', 0, 0), line.section(u'=', 1));
    lines.insert(QStringLiteral("stderr"), QString::fromUtf8(child.readAllStandardError()));
    return lines;
}

} // namespace

class TestLocale : public QObject {
    Q_OBJECT
private slots:
    void decision_data();
    void decision();
    void polishWhenTheLocaleSaysNothing_data();
    void polishWhenTheLocaleSaysNothing();
    void installedLocaleKeepsItsLanguage();
    void polishServerPathUnderLangC_data();
    void polishServerPathUnderLangC();
};

void TestLocale::decision_data()
{
    QTest::addColumn<QByteArray>("environment"); // "-" for a failed setlocale
    QTest::addColumn<QByteArray>("time");
    QTest::addColumn<bool>("polish");
    QTest::newRow("C") << QByteArray("C") << QByteArray("C") << true;
    QTest::newRow("POSIX") << QByteArray("POSIX") << QByteArray("POSIX") << true;
    QTest::newRow("C.UTF-8") << QByteArray("C.UTF-8") << QByteArray("C.UTF-8") << true;
    QTest::newRow("not installed") << QByteArray("-") << QByteArray("-") << true;
    QTest::newRow("German") << QByteArray("de_DE.UTF-8") << QByteArray("de_DE.UTF-8") << false;
    QTest::newRow("Polish") << QByteArray("pl_PL.UTF-8") << QByteArray("pl_PL.UTF-8") << false;
    QTest::newRow("mixed, dates German")
        << QByteArray("LC_CTYPE=C.UTF-8;LC_TIME=de_DE.UTF-8") << QByteArray("de_DE.UTF-8") << false;
    QTest::newRow("mixed, dates C") << QByteArray("LC_CTYPE=de_DE.UTF-8;LC_TIME=C") << QByteArray("C") << true;
}

void TestLocale::decision()
{
    QFETCH(QByteArray, environment);
    QFETCH(QByteArray, time);
    QFETCH(bool, polish);
    const auto arg = [](const QByteArray &v) { return v == "-" ? nullptr : v.constData(); };
    QCOMPARE(Unit1::WantsPolish(arg(environment), arg(time)), polish);
}

void TestLocale::polishWhenTheLocaleSaysNothing_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("all");
    QTest::newRow("LANG=C") << QStringLiteral("C") << QString();
    QTest::newRow("LANG=POSIX") << QStringLiteral("POSIX") << QString();
    QTest::newRow("LC_ALL=C over a Polish LANG") << QStringLiteral("pl_PL.UTF-8") << QStringLiteral("C");
    QTest::newRow("LANG names a locale that is not installed") << QStringLiteral("xx_YY.UTF-8") << QString();
    QTest::newRow("LANG names German, not installed here") << QStringLiteral("de_AT.ISO-8859-15@euro") << QString();
}

void TestLocale::polishWhenTheLocaleSaysNothing()
{
    QFETCH(QString, lang);
    QFETCH(QString, all);
    if (lang.startsWith(QLatin1String("de_AT")) && std::setlocale(LC_ALL, "de_AT.ISO-8859-15@euro")) {
        std::setlocale(LC_ALL, "");
        QSKIP("de_AT is installed here");
    }
    const auto probe = runProbe(lang, all);
    QVERIFY2(probe.contains(QStringLiteral("date")), qPrintable(probe.value(QStringLiteral("stderr"))));
    QCOMPARE(probe.value(QStringLiteral("date")), QStringLiteral("Datę 13 grudnia 2026"));
    QCOMPARE(probe.value(QStringLiteral("system")), QStringLiteral("pl_PL"));
    // The Polish thousands separator is a (no-break) space; four digits
    // stand ungrouped in Polish.
    QVERIFY2(QRegularExpression(QStringLiteral("^18[\\x{00A0}\\x{202F} ]431$"))
                 .match(probe.value(QStringLiteral("number"))).hasMatch(),
             qPrintable(probe.value(QStringLiteral("number"))));
    QCOMPARE(probe.value(QStringLiteral("codeset")), QStringLiteral("UTF-8"));
}

// A real locale of another language keeps the system's language; the test
// needs one installed (none is on a bare container).
void TestLocale::installedLocaleKeepsItsLanguage()
{
    const char *candidates[] = {"en_US.UTF-8", "en_GB.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"};
    QString installed;
    for (const char *name : candidates) {
        if (std::setlocale(LC_ALL, name)) {
            installed = QString::fromLatin1(name);
            break;
        }
    }
    std::setlocale(LC_ALL, "");
    if (installed.isEmpty())
        QSKIP("no installed non-Polish locale (the locales package with en_US.UTF-8 generated)");
    const auto probe = runProbe(installed);
    QCOMPARE(probe.value(QStringLiteral("system")), installed.section(u'.', 0, 0));
    QVERIFY2(!probe.value(QStringLiteral("date")).contains(QStringLiteral("grudnia")),
             qPrintable(probe.value(QStringLiteral("date"))));
}

void TestLocale::polishServerPathUnderLangC_data()
{
    QTest::addColumn<QString>("lang");
    QTest::newRow("LANG=C") << QStringLiteral("C");
    QTest::newRow("LANG not installed") << QStringLiteral("xx_YY.ISO-8859-2");
}

// The database client turns the path into the process's character set;
// under C that was ASCII, and "księgowość.fdb" failed to transliterate.
void TestLocale::polishServerPathUnderLangC()
{
    QFETCH(QString, lang);
    if (!QFile::exists(QStringLiteral("/usr/sbin/firebird")))
        QSKIP("the Firebird server is not installed");
    PrivateServer server;
    QVERIFY2(server.start(), qPrintable(server.error()));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("księgowość.fdb"));
    const QString name = server.connectionString(path);
    CreateDatabaseFile(name, TestUser, TestPassword);
    QVERIFY(QFileInfo::exists(path));

    const auto probe = runProbe(lang, QString(), name);
    QVERIFY2(probe.value(QStringLiteral("connected")) == QLatin1String("yes"),
             qPrintable(probe.value(QStringLiteral("connected")) + u'\n' + probe.value(QStringLiteral("stderr"))));
    QCOMPARE(probe.value(QStringLiteral("codeset")), QStringLiteral("UTF-8"));
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(ProbeVariable))
        return probe(argc, argv);
    QApplication app(argc, argv);
    TestLocale test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_locale.moc"

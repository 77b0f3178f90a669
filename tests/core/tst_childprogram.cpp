// A program started through childprogram::Start inherits standard input,
// output and error and nothing else, however the descriptors were opened;
// one that cannot start is still reported.

#include "core/ChildProgram.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The descriptors the started shell holds, as their numbers.
QStringList descriptorsOf(QProcess &process)
{
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {QStringLiteral("(the shell failed)")};
    QStringList fds = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    std::sort(fds.begin(), fds.end(), [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
    return fds;
}

void listDescriptors(QProcess &process)
{
    process.setProgram(QStringLiteral("/bin/sh"));
    process.setArguments({QStringLiteral("-c"), QStringLiteral("ls /proc/$$/fd")});
}

} // namespace

class TestChildProgram : public QObject {
    Q_OBJECT
private slots:
    void nothingButTheStandardStreams();
    void aProgramThatCannotStartIsReported();
};

// Files opened the way the database client opens them (no close-on-exec),
// one of them at a high number, and a close-on-exec one for company.
void TestChildProgram::nothingButTheStandardStreams()
{
    QTemporaryDir dir;
    const QByteArray path = dir.filePath(QStringLiteral("baza.fdb")).toLocal8Bit();
    const int plain = ::open(path.constData(), O_RDWR | O_CREAT, 0600);
    QVERIFY(plain > 2);
    const int high = ::fcntl(plain, F_DUPFD, 900);
    QVERIFY(high >= 900);
    const int marked = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(marked > 2);

    // Started plainly, the shell holds them: the fixture shows the leak.
    QProcess leaky;
    listDescriptors(leaky);
    leaky.start();
    const QStringList inherited = descriptorsOf(leaky);
    QVERIFY2(inherited.contains(QString::number(plain)) && inherited.contains(QString::number(high)),
             qPrintable(inherited.join(u' ')));

    QProcess clean;
    listDescriptors(clean);
    childprogram::Start(clean);
    QCOMPARE(descriptorsOf(clean), (QStringList{"0", "1", "2"}));
    // Ours stay open here.
    QVERIFY(::fcntl(plain, F_GETFD) != -1 && ::fcntl(high, F_GETFD) != -1 && ::fcntl(marked, F_GETFD) != -1);
    ::close(plain);
    ::close(high);
    ::close(marked);
}

// QProcess hears of a failed exec on a pipe of its own, which must survive
// until the exec.
void TestChildProgram::aProgramThatCannotStartIsReported()
{
    QTemporaryDir dir;
    for (const QString &program : {dir.filePath(QStringLiteral("brak")), dir.path()}) {
        QProcess process;
        process.setProgram(program);
        childprogram::Start(process);
        QVERIFY(!process.waitForStarted(30000));
        QCOMPARE(process.error(), QProcess::FailedToStart);
    }
}

QTEST_GUILESS_MAIN(TestChildProgram)
#include "tst_childprogram.moc"

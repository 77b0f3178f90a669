// "tessaro-host init" makes a database the program can start on, with the
// help file stored as the host stores it: under its upper-case name, as a
// compressed PDF of several pages.

#include "store/Blob.h"
#include "store/ConnectionSettings.h"
#include "store/Tables.h"
#include "store/mojeDB.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

class TestHostInit : public QObject {
    Q_OBJECT
private slots:
    void initStoresTheHelpFile();
};

void TestHostInit::initStoresTheHelpFile()
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("demo.fdb"));
    QProcess host;
    host.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    host.setProcessEnvironment(env);
    host.start(QStringLiteral(TESSARO_HOST), {QStringLiteral("init"), db});
    QVERIFY(host.waitForFinished(120000));
    QVERIFY2(host.exitCode() == 0, host.readAll().constData());

    QVERIFY(ConnectDatabase(db, DatabaseParameterText()));
    const QueryPtr row = OpenQuery(QLatin1String(Sql::StoredFile), {QStringLiteral("FOLIANTO.PDF")});
    QCOMPARE(row->recordCount(), 1);
    const QByteArray pdf = FieldToText(row->fieldByName(QStringLiteral("podprogram")));
    CloseDatabase();
    QVERIFY(pdf.startsWith("%PDF-"));
    QVERIFY(pdf.trimmed().endsWith("%%EOF"));
    const qsizetype pages = QString::fromLatin1(pdf).count(QRegularExpression(QStringLiteral("/Type\\s*/Page\\b")));
    QVERIFY2(pages >= 2, qPrintable(QString::number(pages)));
}

QTEST_GUILESS_MAIN(TestHostInit)
#include "tst_hostinit.moc"

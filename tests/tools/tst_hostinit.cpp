// "tessaro-host init" makes a database the program can start on, with the
// help file stored as the host stores it: under its upper-case name, as a
// compressed PDF of several pages; and the demo library, whose contracts
// have fields where the parties, dates and sums go.

#include "editor/DocumentFields.h"
#include "editor/rtf/RtfReader.h"
#include "store/Blob.h"
#include "store/ConnectionSettings.h"
#include "store/Tables.h"
#include "store/mojeDB.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

class TestHostInit : public QObject {
    Q_OBJECT
private slots:
    void initStoresTheHelpFile();
};

// Runs the host's init offscreen, then opens the new database directly and checks the stored help
// file and the demo snippets before closing it.
void TestHostInit::initStoresTheHelpFile()
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("demo.fdb"));
    QProcess host;
    host.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the host start without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    host.setProcessEnvironment(env);
    host.start(QStringLiteral(TESSARO_HOST), {QStringLiteral("init"), db});
    QVERIFY(host.waitForFinished(120000));
    QVERIFY2(host.exitCode() == 0, host.readAll().constData());

    // The connection stays open until CloseDatabase below; the PDF bytes and every snippet are
    // read while it is open.
    QVERIFY(ConnectDatabase(db, DatabaseParameterText()));
    const QueryPtr row = OpenQuery(QLatin1String(Sql::StoredFile), {QStringLiteral("FOLIANTO.PDF")});
    QCOMPARE(row->recordCount(), 1);
    const QByteArray pdf = FieldToText(row->fieldByName(QStringLiteral("podprogram")));

    QCOMPARE(OpenQuery(QStringLiteral("select gid from KD_SCHEMATY"))->recordCount(), 3);
    const QueryPtr snippets = OpenQuery(QStringLiteral("select tytul, wycinek from KD_WYCINKI"));
    // Three schemas and 32 snippets are the exact counts init is expected to store.
    QCOMPARE(snippets->recordCount(), 32);
    QStringList leaseFields;
    for (; !snippets->eof(); snippets->next()) {
        QTextDocument text;
        QTextCursor cursor(&text);
        // Each snippet's RTF is parsed into a throwaway document, so the checks see its plain text
        // and its field markers rather than RTF codes.
        rtf::readRtf(FieldToText(snippets->fieldByName(QStringLiteral("wycinek"))), cursor);
        QVERIFY2(!text.toPlainText().contains(QStringLiteral("....")), qPrintable(text.toPlainText()));
        // Only snippets whose title starts with "Najem" contribute field names; every snippet is
        // still checked for four dots in a row.
        if (!snippets->fieldByName(QStringLiteral("tytul")).asString().startsWith(QStringLiteral("Najem")))
            continue;
        for (const fields::Marker &marker : fields::MarkersInDocument(text))
            leaseFields << marker.name;
    }
    CloseDatabase();
    for (const char *name : {"Wynajmujący", "Najemca", "Data zawarcia", "Miejscowość", "Adres lokalu", "Czynsz"})
        QVERIFY2(leaseFields.contains(QString::fromUtf8(name)), name);
    // A count of two or more means the same field name is marked in more than one place across the
    // lease snippets.
    QVERIFY(leaseFields.count(QStringLiteral("Najemca")) >= 2);
    QVERIFY(pdf.startsWith("%PDF-"));
    QVERIFY(pdf.trimmed().endsWith("%%EOF"));
    // Latin-1 maps each byte to one character, so binary streams cannot break the count; the \b
    // keeps "/Type /Pages" out, since "s" after "Page" is no word boundary, while spaces between
    // the two names are allowed.
    const qsizetype pages = QString::fromLatin1(pdf).count(QRegularExpression(QStringLiteral("/Type\\s*/Page\\b")));
    QVERIFY2(pages >= 2, qPrintable(QString::number(pages)));
}

QTEST_MAIN(TestHostInit)
#include "tst_hostinit.moc"

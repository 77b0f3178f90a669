// Reads every file of the RTF corpus (documents written by other programs) and
// compares the plain-text export with the reference text kept beside it, and
// what the reader makes of each file (the RTF our writer gives back and the
// plain text) with the checksums recorded in data/rtf-corpus-output.txt, so a
// change of the reader's structure that changes its output by one byte shows.
// The corpus lives outside the project; FOLIANTO_RTF_CORPUS names its folder.

#include "editor/rtf/PlainTextExport.h"
#include "editor/rtf/RtfReader.h"
#include "editor/rtf/RtfWriter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <vector>

namespace {

constexpr double Floor = 0.98;
constexpr qint64 TimeLimitMs = 20000; // far above any file's need: a hang guard

// Files whose text differs from the reference for a known reason, with the
// lowest similarity accepted for each.
struct Exception {
    const char *file;
    double floor;
    const char *reason;
};
const Exception exceptions[] = {
    {"pandoc__table_nested_malformed_itap.rtf", 0.0,
     "the reference program reads nothing from this malformed file; we read its text"},
    {"pandoc__table_simple.rtf", 0.15,
     "one \\cellx for four cells a row: the reference drops all but the first cell, we keep them"},
    {"pandoc__formatting.rtf", 0.95,
     "hidden (\\v) text: the reference exports it, we leave it out of the document"},
};

const Exception *exceptionFor(const QString &file)
{
    for (const Exception &e : exceptions) {
        if (file == QLatin1String(e.file))
            return &e;
    }
    return nullptr;
}

QString normalised(const QString &text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    return QString(text).replace(blanks, QStringLiteral(" ")).trimmed();
}

// 1 - edit distance / longer length, over characters when that is cheap and
// over words otherwise.
template <typename Seq>
double ratio(const Seq &a, const Seq &b)
{
    const qsizetype n = a.size(), m = b.size();
    if (n == 0 && m == 0)
        return 1.0;
    std::vector<int> previous(m + 1), current(m + 1);
    for (qsizetype j = 0; j <= m; ++j)
        previous[j] = int(j);
    for (qsizetype i = 1; i <= n; ++i) {
        current[0] = int(i);
        for (qsizetype j = 1; j <= m; ++j) {
            const int substitution = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
        }
        std::swap(previous, current);
    }
    return 1.0 - double(previous[m]) / double(std::max(n, m));
}

double similarity(const QString &a, const QString &b)
{
    if (a == b)
        return 1.0;
    if (double(a.size()) * double(b.size()) <= 4e7)
        return ratio(a, b);
    const QStringList wa = a.split(u' '), wb = b.split(u' ');
    if (double(wa.size()) * double(wb.size()) <= 4e8)
        return ratio(wa, wb);
    return 0.0; // no corpus file is that large
}

QByteArray digest(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(16);
}

// The recorded output of each corpus file, by file name: the input's digest,
// then the digests of the written RTF and of the plain text.
struct Recorded {
    QByteArray input, rtf, text;
};

QHash<QString, Recorded> recordedOutputs(const QString &path)
{
    QHash<QString, Recorded> recorded;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return recorded;
    while (!file.atEnd()) {
        const QList<QByteArray> fields = file.readLine().trimmed().split(' ');
        if (fields.size() == 4 && !fields.at(0).startsWith('#'))
            recorded.insert(QString::fromUtf8(fields.at(3)), {fields.at(0), fields.at(1), fields.at(2)});
    }
    return recorded;
}

} // namespace

class TestRtfCorpus : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void corpus_data();
    void corpus();
    void outputUnchanged_data();
    void outputUnchanged();
    void numberedParagraphsLineUp();
    void cleanupTestCase();

private:
    QDir m_dir;
    QList<QPair<QString, double>> m_table;
    QByteArray m_newRecord; // the lines of data/rtf-corpus-output.txt as they come out now
};

void TestRtfCorpus::initTestCase()
{
    const QString path = qEnvironmentVariable("FOLIANTO_RTF_CORPUS");
    if (path.isEmpty() || !QDir(path).exists())
        QSKIP(qPrintable(QStringLiteral("no RTF corpus: set FOLIANTO_RTF_CORPUS to its folder (now '%1')")
                             .arg(path)));
    m_dir = QDir(path);
}

void TestRtfCorpus::corpus_data()
{
    QTest::addColumn<QString>("file");
    const QStringList files = m_dir.entryList({QStringLiteral("*.rtf")}, QDir::Files, QDir::Name);
    QVERIFY(!files.isEmpty());
    for (const QString &f : files)
        QTest::newRow(qPrintable(f)) << f;
}

void TestRtfCorpus::corpus()
{
    QFETCH(QString, file);
    QFile input(m_dir.filePath(file));
    QVERIFY(input.open(QIODevice::ReadOnly));
    const QByteArray data = input.readAll();

    QElapsedTimer timer;
    timer.start();
    QTextDocument doc;
    QTextCursor cursor(&doc);
    const rtf::ReadResult result = rtf::readRtf(data, cursor);
    const QString text = rtf::toPlainText(doc);
    QVERIFY2(timer.elapsed() < TimeLimitMs, qPrintable(QStringLiteral("took %1 ms").arg(timer.elapsed())));
    if (!result.ok)
        qInfo("%s: %s", qPrintable(file), qPrintable(result.error));

    QFile reference(m_dir.filePath(QStringLiteral("ref/") + QFileInfo(file).completeBaseName()
                                   + QStringLiteral(".txt")));
    if (!reference.open(QIODevice::ReadOnly)) {
        m_table.append({file, -1.0});
        QSKIP("no reference text (the reference program could not read the file)");
    }
    const double score = similarity(normalised(text), normalised(QString::fromUtf8(reference.readAll())));
    m_table.append({file, score});
    const Exception *exception = exceptionFor(file);
    const double floor = exception ? exception->floor : Floor;
    QVERIFY2(score >= floor, qPrintable(QStringLiteral("similarity %1 below %2").arg(score).arg(floor)));
}

void TestRtfCorpus::outputUnchanged_data()
{
    corpus_data();
}

// To record the output again after a change that means to change it, run
// this test with FOLIANTO_RTF_RECORD set to a file name, look at what
// changed, and put that file in the place of data/rtf-corpus-output.txt.
void TestRtfCorpus::outputUnchanged()
{
    QFETCH(QString, file);
    static const QHash<QString, Recorded> recorded = recordedOutputs(
        qEnvironmentVariable("FOLIANTO_SOURCE_DIR") + QStringLiteral("/tests/editor/data/rtf-corpus-output.txt"));
    QFile input(m_dir.filePath(file));
    QVERIFY(input.open(QIODevice::ReadOnly));
    const QByteArray data = input.readAll();
    QTextDocument doc;
    QTextCursor cursor(&doc);
    rtf::readRtf(data, cursor);
    const Recorded now{digest(data), digest(rtf::writeRtf(doc)), digest(rtf::toPlainText(doc).toUtf8())};
    m_newRecord += now.input + ' ' + now.rtf + ' ' + now.text + ' ' + file.toUtf8() + '\n';

    const auto it = recorded.constFind(file);
    if (it == recorded.constEnd())
        QSKIP("no recorded output for this file");
    if (it->input != now.input)
        QSKIP("the corpus file is not the one the output was recorded from");
    QCOMPARE(now.rtf, it->rtf);
    QCOMPARE(now.text, it->text);
}

// A word processor's numbered paragraphs: "1." hangs out of the paragraph,
// a tab stop at the left indent takes the text to where its following lines
// start.
void TestRtfCorpus::numberedParagraphsLineUp()
{
    QFile input(m_dir.filePath(QStringLiteral("rtfpipe__RtfParserTest_5.rtf")));
    if (!input.open(QIODevice::ReadOnly))
        QSKIP("the corpus has no rtfpipe__RtfParserTest_5.rtf");
    QTextDocument doc;
    QTextCursor cursor(&doc);
    rtf::readRtf(input.readAll(), cursor);
    doc.setTextWidth(2000);
    doc.size(); // lays the document out
    static const QRegularExpression number(QStringLiteral("^\\d+\\.\\t"));
    int checked = 0;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QRegularExpressionMatch match = number.match(block.text());
        const QTextBlockFormat f = block.blockFormat();
        if (!match.hasMatch() || f.textIndent() >= 0)
            continue;
        const int after = int(match.capturedLength());
        const qreal x = block.layout()->lineForTextPosition(after).cursorToX(after);
        QVERIFY2(qAbs(x - f.leftMargin()) <= 1 / 32.0,
                 qPrintable(QStringLiteral("%1: text at %2, left indent %3").arg(block.text().left(20)).arg(x)
                                .arg(f.leftMargin())));
        ++checked;
    }
    QVERIFY(checked > 0);
}

void TestRtfCorpus::cleanupTestCase()
{
    const QString recordTo = qEnvironmentVariable("FOLIANTO_RTF_RECORD");
    if (!recordTo.isEmpty()) {
        QFile out(recordTo);
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            out.write("# input, written RTF and plain text (first 16 hex digits of SHA-256), file\n");
            out.write(m_newRecord);
        }
    }
    int good = 0, scored = 0;
    qInfo("%-60s %s", "file", "similarity");
    for (const auto &[file, score] : std::as_const(m_table)) {
        if (score < 0) {
            qInfo("%-60s %s", qPrintable(file), "no reference");
            continue;
        }
        ++scored;
        good += score >= Floor ? 1 : 0;
        const Exception *e = exceptionFor(file);
        qInfo("%-60s %.3f%s%s", qPrintable(file), score, e ? "  known: " : "", e ? e->reason : "");
    }
    qInfo("%d of %d files at %.2f or better", good, scored, Floor);
}

QTEST_MAIN(TestRtfCorpus)
#include "tst_rtfcorpus.moc"

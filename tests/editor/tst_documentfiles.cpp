// The document as a file: open RTF and text files, save RTF or OpenDocument
// text, export a PDF,
// print; failures leave the document and existing files as they were. The
// commands get their file names from a stand-in for the dialogs; the real
// dialogs' settings are checked on their own.

#include "DocumentSummary.h"

#include "editor/DocumentFiles.h"
#include "editor/FileDialogs.h"
#include "editor/RichEdit.h"
#include "ui/ScriptedResponder.h"

#include <QFileDialog>
#include <QPrinter>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QtTest>

#include <unistd.h>

namespace {

// A contract's opening as composed: a centred bold title in another font,
// a hanging paragraph with a right indent, Polish letters, a red word.
const QByteArray ContractRtf =
    "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fnil\\fcharset238 Times New Roman;}"
    "{\\f1\\fswiss\\fcharset238 Arial;}}\r\n"
    "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
    "\\pard\\qc\\b\\f1\\fs28 UMOWA NAJMU\\b0\\par\r\n"
    "\\pard\\fi-300\\li600\\ri300\\f0\\fs24 \\'a7 1. Wynajmuj\\'b9cy oddaje lokal w najem.\\par\r\n"
    "\\pard\\li300 Za\\'bf\\'f3\\'b3\\'e6 g\\'ea\\'9cl\\'b9 ja\\'9f\\'f1 \\cf1 czerwony\\cf0\\par\r\n}\r\n";

// The plain text the contract shows, one paragraph to a line, each ending in a newline; the
// editor's plainText has no final newline, so the tests add one before comparing.
const QString ContractText = QStringLiteral(
    "UMOWA NAJMU\n§ 1. Wynajmujący oddaje lokal w najem.\nZażółć gęślą jaźń czerwony\n");

// Answers each file dialog with one preset name and the printer dialog through a replaceable
// function, counting every request so a test can tell that each command asked exactly once.
class FakeDialogs : public DocumentFileDialogs {
public:
    // Left empty, as init leaves it, the commands treat the answer as a cancelled dialog, which
    // cancelledDialogsDoNothing relies on.
    QString fileName;                      // what every file dialog answers
    // By default the printer dialog is declined; printingDrawsTheDocument swaps in a function that
    // sends the output to a PDF file and accepts.
    std::function<bool(QPrinter &)> printer = [](QPrinter &) { return false; };
    int asked = 0;

    QString openFileName(QWidget *) override { ++asked; return fileName; }
    QString saveFileName(QWidget *) override { ++asked; return fileName; }
    QString pdfFileName(QWidget *) override { ++asked; return fileName; }
    bool choosePrinter(QWidget *, QPrinter &p) override { ++asked; return printer(p); }
};

// An unreadable or missing file gives an empty array, so a comparison fails instead of the helper
// stopping the test.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QVERIFY and QCOMPARE here return only from this helper: a failure is recorded, but the calling
// test goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Runs a tool of another maker; an empty result when it is not installed.
QString runTool(const QString &tool, const QStringList &arguments)
{
    // A null string means the tool is absent, which callers turn into a skip; a failed or
    // timed-out run gives non-null text, so the test fails and shows stderr.
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        return QString();
    QProcess process;
    process.start(program, arguments);
    // Sixty seconds at most; a run past that, or a non-zero exit code, counts as a failure.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(tool, QString::fromUtf8(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Collapses runs of blanks and line breaks into single spaces, so text from another reader
// compares equal however it breaks lines.
QString simplified(const QString &text)
{
    return text.simplified();
}

} // namespace

// Each slot gets a fresh window, editor and DocumentFiles from init, with the contract already
// loaded and messages caught by m_dialogs.
class TestDocumentFiles : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void saveAndOpenAgain();
    void savedFileReadByAnotherReader();
    void textFilesOpen_data();
    void textFilesOpen();
    void unreadableFileLeavesTheDocument_data();
    void unreadableFileLeavesTheDocument();
    void failedSaveLeavesDocumentAndFile();
    void cancelledDialogsDoNothing();
    void odtOpensInAWordProcessor();
    void pdfHoldsTheSearchableText();
    void printingDrawsTheDocument();
    void pdfDrawsTabLeadersAtTheStops();
    void realDialogSettings();
    void realDialogLivesForOneCommand();

private:
    QWidget *m_window = nullptr;
    RichEdit *m_editor = nullptr;
    DocumentFiles *m_files = nullptr;
    // A value member handed to m_files by address; init resets its contents each test without
    // changing that address.
    FakeDialogs m_fake;
    // Records every message box the commands show; shown() is empty when none appeared.
    ScriptedResponder m_dialogs;
    std::unique_ptr<ScopedDialogResponder> m_useDialogs;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestDocumentFiles::init()
{
    m_window = new QWidget;
    m_editor = new RichEdit(m_window);
    // m_files is not deleted in cleanup, only m_window.
    m_files = new DocumentFiles(m_editor, m_window, m_window);
    m_files->setDialogs(&m_fake);
    // Assigned after setDialogs: the pointer refers to the member object, so resetting its value
    // keeps the registration and clears the previous test's name, printer and count.
    m_fake = FakeDialogs();
    m_editor->loadRtf(ContractRtf);
    m_dialogs.clear();
    // Installs the responder for this test only; cleanup removes it first, before the window goes.
    m_useDialogs = std::make_unique<ScopedDialogResponder>(&m_dialogs);
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestDocumentFiles::cleanup()
{
    m_useDialogs.reset();
    delete m_window;
    // The temporary folder and any file a test wrote go last.
    m_dir.reset();
}

// A composed document saved and opened again reads and looks the same.
void TestDocumentFiles::saveAndOpenAgain()
{
    QCOMPARE(m_editor->plainText() + QLatin1Char('\n'), ContractText);
    m_fake.fileName = m_dir->filePath(QStringLiteral("umowa.rtf"));
    // The name ends in .rtf, so the file is written as RTF, checked by its opening group.
    m_files->Zapiszjako1Click();
    QVERIFY(readFile(m_fake.fileName).startsWith("{\\rtf1"));

    RichEdit other;
    // A second editor with its own DocumentFiles but the same fake, so it opens the very file just
    // saved.
    DocumentFiles files(&other, m_window);
    files.setDialogs(&m_fake);
    QSignalSpy loaded(&files, &DocumentFiles::documentLoaded);
    // Text that must disappear, proving the open replaces the document rather than adding to it.
    other.setPlainText(QStringLiteral("poprzednia treść"));
    files.ToolButton1Click();
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(other.plainText(), m_editor->plainText());
    // summary covers formatting too, so the title's font and the indents must survive the round
    // trip.
    QCOMPARE(testsupport::summary(*other.document()), testsupport::summary(*m_editor->document()));
    QVERIFY(!other.isModified());
    QVERIFY(m_dialogs.shown().isEmpty());

    // Saving again replaces the file.
    m_editor->setPlainText(QStringLiteral("krótko"));
    m_files->Zapiszjako1Click();
    files.ToolButton1Click();
    QCOMPARE(other.plainText(), QStringLiteral("krótko"));
}

// Another program's RTF reader gets the same text, Polish letters and bold
// title included.
void TestDocumentFiles::savedFileReadByAnotherReader()
{
    m_fake.fileName = m_dir->filePath(QStringLiteral("umowa.rtf"));
    m_files->Zapiszjako1Click();
    const QString html = runTool(QStringLiteral("unrtf"), {QStringLiteral("--html"), m_fake.fileName});
    // isNull, not isEmpty: a failed run returns marked text and fails below instead of skipping.
    if (html.isNull())
        QSKIP("unrtf is not installed (scripts/install-deps.sh installs it)");
    QTextDocument read;
    read.setHtml(html);
    QCOMPARE(simplified(read.toPlainText()), simplified(ContractText));
    // Tags may stand between <b> and the title, such as font or size changes another reader adds.
    QVERIFY2(html.contains(QRegularExpression(QStringLiteral("<b>(<[^>]+>)*UMOWA NAJMU"))), qPrintable(html));
    QVERIFY2(html.contains(QLatin1String("<font color=\"#ff0000\">czerwony")), qPrintable(html));
}

void TestDocumentFiles::textFilesOpen_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // All three rows must decode to the same text, checked in textFilesOpen; two of them end lines
    // with CR LF.
    QTest::newRow("CP1250 of the older clients")
        << QByteArray("Za\xbf\xf3\xb3\xe6 g\xea\x9cl\xb9 ja\x9f\xf1\r\n\xa7 1");
    QTest::newRow("UTF-8 of this desktop") << QStringLiteral("Zażółć gęślą jaźń\n§ 1").toUtf8();
    QTest::newRow("UTF-8 with a byte order mark")
        << QByteArray("\xEF\xBB\xBF") + QStringLiteral("Zażółć gęślą jaźń\r\n§ 1").toUtf8();
}

void TestDocumentFiles::textFilesOpen()
{
    QFETCH(QByteArray, bytes);
    m_fake.fileName = m_dir->filePath(QStringLiteral("tekst.txt"));
    writeFile(m_fake.fileName, bytes);
    m_files->ToolButton1Click();
    // CR LF comes out as one line break, and the byte order mark leaves no character behind.
    QCOMPARE(m_editor->plainText(), QStringLiteral("Zażółć gęślą jaźń\n§ 1"));
    QVERIFY(m_dialogs.shown().isEmpty());
}

void TestDocumentFiles::unreadableFileLeavesTheDocument_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    // The length is given because the bytes hold NULs; without it the array would end at the first
    // one.
    QTest::newRow("binary") << "obraz.rtf" << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)
                            << "Failed to Load Stream";
    // An RTF group left open.
    QTest::newRow("RTF that gives nothing") << "pusty.rtf" << QByteArray("{\\rtf1 {")
                                            << "Failed to Load Stream";
    QTest::newRow("gone since it was chosen") << "brak.rtf" << QByteArray()
                                              << "Nie można odczytać pliku „%1”.";
}

void TestDocumentFiles::unreadableFileLeavesTheDocument()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    m_fake.fileName = m_dir->filePath(name);
    if (!bytes.isEmpty())
        writeFile(m_fake.fileName, bytes);
    // A user edit, so the test can show that the failed open keeps the modified flag and the undo
    // history.
    m_editor->replaceSelection(QStringLiteral("Poprawka "));
    const QStringList before = testsupport::summary(*m_editor->document());
    QSignalSpy loaded(m_files, &DocumentFiles::documentLoaded);
    m_files->ToolButton1Click();
    QCOMPARE(m_dialogs.shown().size(), 1);
    QCOMPARE(m_dialogs.shown().first().kind, MessageKind::Error);
    if (message.contains(QLatin1String("%1")))
        message = message.arg(m_fake.fileName);
    // Only the start is checked; the message may go on with more detail.
    QVERIFY2(m_dialogs.shown().first().text.startsWith(message),
             qPrintable(m_dialogs.shown().first().text));
    QCOMPARE(testsupport::summary(*m_editor->document()), before);
    QVERIFY(m_editor->isModified());
    QVERIFY(m_editor->document()->isUndoAvailable()); // the user's edit can still be undone
    QCOMPARE(loaded.count(), 0);
}

// A file that cannot be written is reported; the document stays, and so
// does a file of that name.
void TestDocumentFiles::failedSaveLeavesDocumentAndFile()
{
    // Set, so that a failed save visibly leaves the flag on.
    m_editor->setModified(true);
    // The folder brak is never created, so the file cannot be opened for writing.
    m_fake.fileName = m_dir->filePath(QStringLiteral("brak/umowa.rtf"));
    m_files->Zapiszjako1Click();
    QCOMPARE(m_dialogs.shown().size(), 1);
    QVERIFY(m_dialogs.shown().first().text.startsWith(
        QStringLiteral("Nie można zapisać dokumentu do pliku „%1”.\n").arg(m_fake.fileName)));
    QCOMPARE(m_editor->plainText() + QLatin1Char('\n'), ContractText);
    QVERIFY(m_editor->isModified());

    // The PDF export to the same unwritable name is reported the same way, as a second message.
    m_files->ZapiszjakoPDF1Click();
    QCOMPARE(m_dialogs.shown().size(), 2);
    QVERIFY(m_dialogs.shown().last().text.startsWith(QStringLiteral("Nie można zapisać dokumentu")));

    // The superuser writes through folder permissions, so the read-only case would prove nothing.
    if (geteuid() == 0)
        QSKIP("a read-only folder does not stop the superuser");
    const QString folder = m_dir->filePath(QStringLiteral("tylko-do-odczytu"));
    QVERIFY(QDir().mkpath(folder));
    m_fake.fileName = folder + QStringLiteral("/umowa.rtf");
    writeFile(m_fake.fileName, "stara wersja");
    // Owner may list and enter the folder but not create or replace files in it, so a save that
    // writes a new file and swaps it in must fail, and the old contents remain.
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    m_files->Zapiszjako1Click();
    // Restored before the checks: a failing QCOMPARE returns at once, and the folder must be
    // writable again for the temporary folder to be removed.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(m_dialogs.shown().size(), 3);
    QCOMPARE(readFile(m_fake.fileName), QByteArray("stara wersja"));
}

void TestDocumentFiles::cancelledDialogsDoNothing()
{
    const QStringList before = testsupport::summary(*m_editor->document());
    m_files->ToolButton1Click();
    m_files->Zapiszjako1Click();
    m_files->ZapiszjakoPDF1Click();
    m_files->Drukuj1Click();
    // Four commands, four requests: one per command, none repeated after the cancel.
    QCOMPARE(m_fake.asked, 4);
    QVERIFY(m_dialogs.shown().isEmpty());
    QCOMPARE(testsupport::summary(*m_editor->document()), before);
    // Nothing was written into the test folder.
    QVERIFY(QDir(m_dir->path()).isEmpty());
}

// The PDF's text, read back by another program, is the document's, Polish
// letters included; its fonts are embedded and its pages A4.
// "Zapisz jako ..." with an .odt name writes OpenDocument text; a word
// processor (when one is installed) reads its text and the bold title.
void TestDocumentFiles::odtOpensInAWordProcessor()
{
    // Upper-case extension: the format must be chosen whatever the case of .odt.
    m_fake.fileName = m_dir->filePath(QStringLiteral("Umowa.ODT"));
    m_files->Zapiszjako1Click();
    QVERIFY(m_dialogs.shown().isEmpty());
    const QByteArray odt = readFile(m_fake.fileName);
    // "PK" opens a ZIP archive; the first local header is 30 bytes long, so its entry name starts
    // at offset 30.
    QVERIFY(odt.startsWith("PK"));
    QCOMPARE(odt.mid(30, 8), QByteArray("mimetype")); // the package's first entry, stored
    QVERIFY(odt.contains("application/vnd.oasis.opendocument.text"));

    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office.isEmpty())
        QSKIP("no headless word processor installed (soffice from libreoffice-writer); the .odt was not opened");
    QProcess process;
    // A profile of its own: a desktop's running office or its settings stay out of it.
    process.start(office, {QStringLiteral("-env:UserInstallation=file://") + m_dir->filePath(QStringLiteral("profil")),
                           QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("html"),
                           QStringLiteral("--outdir"), m_dir->path(), m_fake.fileName});
    // Three minutes, allowing for the office suite's first start with a new profile.
    QVERIFY(process.waitForFinished(180000));
    // The converter names its output after the input, Umowa.ODT becoming Umowa.html in --outdir.
    const QString html = QString::fromUtf8(readFile(m_dir->filePath(QStringLiteral("Umowa.html"))));
    QVERIFY2(!html.isEmpty(), process.readAllStandardError().constData());
    // The HTML is read through Qt to compare plain text, independent of the converter's markup.
    const QString text = QTextDocumentFragment::fromHtml(html).toPlainText();
    QVERIFY2(simplified(text).contains(simplified(ContractText)), qPrintable(text));
    // The title: centred, Arial, 14 points, bold; the text in the document's font.
    QVERIFY2(html.contains(QRegularExpression(QStringLiteral(
                 "<p align=\"center\"[^>]*>\\s*<font face=\"Arial\"><font size=\"\\d\" style=\"font-size: 14pt\"><b>UMOWA\\s+NAJMU"))),
             qPrintable(html));
    QVERIFY2(html.contains(QStringLiteral("face=\"Times New Roman\"")), qPrintable(html));
}

void TestDocumentFiles::pdfHoldsTheSearchableText()
{
    m_fake.fileName = m_dir->filePath(QStringLiteral("umowa.pdf"));
    m_files->ZapiszjakoPDF1Click();
    QVERIFY(m_dialogs.shown().isEmpty());
    // Every PDF begins with this header.
    QVERIFY(readFile(m_fake.fileName).startsWith("%PDF-"));
    const QString text = runTool(QStringLiteral("pdftotext"), {m_fake.fileName, QStringLiteral("-")});
    if (text.isNull())
        QSKIP("pdftotext is not installed (poppler-utils; scripts/install-deps.sh installs it)");
    QVERIFY2(text.contains(QStringLiteral("Zażółć gęślą jaźń czerwony")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("§ 1. Wynajmujący")), qPrintable(text));

    // pdfinfo prints the page size with "(A4)" when it matches that format.
    const QString info = runTool(QStringLiteral("pdfinfo"), {m_fake.fileName});
    QVERIFY2(info.contains(QLatin1String("(A4)")), qPrintable(info));
    // pdffonts prints a header line and a dashed rule first, which mid(2) drops.
    const QStringList fonts = runTool(QStringLiteral("pdffonts"), {m_fake.fileName})
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    QVERIFY(!fonts.isEmpty());
    for (const QString &font : fonts) { // name type encoding emb sub uni object-id
        const QStringList columns = font.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QVERIFY2(columns.size() >= 7, qPrintable(font));
        // Counted from the end because the name and type columns can contain spaces, while the
        // object id takes the last two columns; so uni is n-3 and emb is n-5.
        const qsizetype n = columns.size();
        QVERIFY2(columns[n - 5] == QLatin1String("yes"), qPrintable(font)); // embedded
        QVERIFY2(columns[n - 3] == QLatin1String("yes"), qPrintable(font)); // text mapped to Unicode
    }
}

void TestDocumentFiles::printingDrawsTheDocument()
{
    const QString output = m_dir->filePath(QStringLiteral("wydruk.pdf"));
    // Captures output by reference; it is only called during Drukuj1Click, while output is alive.
    m_fake.printer = [&](QPrinter &printer) {
        // PDF output, so the print lands in a file that pdftotext can read.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(output);
        return true;
    };
    m_files->Drukuj1Click();
    QVERIFY(m_dialogs.shown().isEmpty());
    const QString text = runTool(QStringLiteral("pdftotext"), {output, QStringLiteral("-")});
    if (text.isNull())
        QSKIP("pdftotext is not installed (poppler-utils; scripts/install-deps.sh installs it)");
    QVERIFY2(text.contains(QStringLiteral("UMOWA NAJMU")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Zażółć gęślą jaźń")), qPrintable(text));
}

// A signature line: a tab to a right stop with a dot leader. The PDF shows
// the dots, and the text after the tab ends at the stop, 5000 twips from
// the start of the line, as in the editor.
void TestDocumentFiles::pdfDrawsTabLeadersAtTheStops()
{
    // A right-aligned tab stop with a dot leader at 5000 twips.
    m_editor->loadRtf("{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\froman\\fcharset238 Times New Roman;}}"
                      "\\pard\\tqr\\tldot\\tx5000\\f0\\fs24 Najemca\\tab podpis\\par}");
    m_fake.fileName = m_dir->filePath(QStringLiteral("podpis.pdf"));
    m_files->ZapiszjakoPDF1Click();
    QVERIFY(m_dialogs.shown().isEmpty());
    const QString text = runTool(QStringLiteral("pdftotext"), {m_fake.fileName, QStringLiteral("-")});
    if (text.isNull())
        QSKIP("pdftotext is not installed (poppler-utils; scripts/install-deps.sh installs it)");
    // At least twenty dots between the two words show that the leader was drawn, not just a gap.
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral("Najemca\\s*\\.{20,}\\s*podpis"))), qPrintable(text));

    // Word boxes in points: the line starts where "Najemca" does.
    const QString boxes = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), m_fake.fileName, QStringLiteral("-")});
    const auto edge = [&](const QString &word, const char *side) {
        const QRegularExpression box(QStringLiteral("<word [^>]*%1=\"([0-9.]+)\"[^>]*>%2</word>")
                                         .arg(QLatin1String(side), word));
        const QRegularExpressionMatch match = box.match(boxes);
        return match.hasMatch() ? match.captured(1).toDouble() : -1.0;
    };
    const double start = edge(QStringLiteral("Najemca"), "xMin");
    const double end = edge(QStringLiteral("podpis"), "xMax");
    QVERIFY2(start > 0 && end > 0, qPrintable(boxes));
    // Twips to pixels at 15 a pixel, then to points at the screen's dpi; at 96 dpi that is 5000 /
    // 15 = 333.3 pixels, times 72 / 96 = 250 points.
    const double stop = 5000 / 15.0 * 72.0 / m_editor->logicalDpiX(); // document pixels on the page, in points
    // Within 1.5 points of the stop, allowing for rounding in the layout and in the box
    // coordinates.
    QVERIFY2(qAbs(end - start - stop) < 1.5, qPrintable(QStringLiteral("%1 %2 %3").arg(start).arg(end).arg(stop)));
}

void TestDocumentFiles::realDialogSettings()
{
    QWidget owner;
    auto *inner = new QWidget(&owner);
    // Made for an inner widget; the check below shows the dialog is parented to the top-level
    // window instead.
    const auto open = CreateOpenDialog(inner);
    QCOMPARE(open->parentWidget(), &owner);
    QCOMPARE(open->acceptMode(), QFileDialog::AcceptOpen);
    QCOMPARE(open->fileMode(), QFileDialog::ExistingFile);
    QCOMPARE(open->nameFilters(), (QStringList{QStringLiteral("Dokumenty formatowane (*.rtf)"),
                                               QStringLiteral("Dokumenty tekstowe (*.txt)")}));
    QCOMPARE(open->defaultSuffix(), QStringLiteral("rtf"));
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The Documents folder when it exists, otherwise the home folder.
    QCOMPARE(open->directory().absolutePath(), QDir(documents).exists() ? documents : QDir::homePath());

    const auto save = CreateSaveDialog(inner);
    QCOMPARE(save->parentWidget(), &owner);
    QCOMPARE(save->acceptMode(), QFileDialog::AcceptSave);
    // Overwrite confirmation stays on for saves.
    QVERIFY(!save->testOption(QFileDialog::DontConfirmOverwrite));
    QCOMPARE(save->nameFilters(), (QStringList{QStringLiteral("Tekst formatowany (*.rtf)"),
                                               QStringLiteral("Dokument OpenDocument (*.odt)")}));
    QCOMPARE(save->defaultSuffix(), QStringLiteral("rtf"));
    // A name typed without an extension takes the chosen type's.
    save->selectNameFilter(QStringLiteral("Dokument OpenDocument (*.odt)"));
    // Emitted by hand, standing for the user picking the type; the suffix must follow each change
    // both ways.
    emit save->filterSelected(QStringLiteral("Dokument OpenDocument (*.odt)"));
    QCOMPARE(save->defaultSuffix(), QStringLiteral("odt"));
    emit save->filterSelected(QStringLiteral("Tekst formatowany (*.rtf)"));
    QCOMPARE(save->defaultSuffix(), QStringLiteral("rtf"));
    QCOMPARE(save->windowTitle(), QStringLiteral("Zapisz jako"));

    // The second argument sets the starting folder.
    QCOMPARE(CreateSaveDialog(inner, m_dir->path())->directory().absolutePath(), m_dir->path());

    const auto pdf = CreatePdfDialog(inner);
    QCOMPARE(pdf->acceptMode(), QFileDialog::AcceptSave);
    QVERIFY(!pdf->testOption(QFileDialog::DontConfirmOverwrite));
    QCOMPARE(pdf->defaultSuffix(), QStringLiteral("pdf"));
}

// The real dialog is made for the command, belongs to the window while it
// runs, and is gone when the command has ended.
void TestDocumentFiles::realDialogLivesForOneCommand()
{
    m_files->setDialogs(nullptr);
    // Shown, so that the dialog becomes the application's active modal widget.
    m_window->show();
    QPointer<QFileDialog> seen;
    bool owned = false;
    // A zero timer fires inside the dialog's own event loop, where it can inspect the open dialog
    // and reject it.
    QTimer::singleShot(0, this, [&] {
        seen = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (seen) {
            owned = seen->parentWidget() == m_window && seen->acceptMode() == QFileDialog::AcceptSave;
            seen->reject();
        }
    });
    m_files->Zapiszjako1Click();
    QVERIFY(owned);
    QVERIFY(seen.isNull()); // destroyed with the command
    QVERIFY(m_window->findChildren<QFileDialog *>().isEmpty());
    // A rejected save writes nothing.
    QVERIFY(QDir(m_dir->path()).isEmpty());

    owned = false;
    QTimer::singleShot(0, this, [&] {
        if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
            owned = dialog->parentWidget() == m_window && dialog->acceptMode() == QFileDialog::AcceptOpen;
            dialog->reject();
        }
    });
    m_files->ToolButton1Click();
    QVERIFY(owned);
    // A rejected open leaves the contract as it was.
    QCOMPARE(m_editor->plainText() + QLatin1Char('\n'), ContractText);
}

// Builds the QApplication and runs every private slot, with init and cleanup around each.
QTEST_MAIN(TestDocumentFiles)
#include "tst_documentfiles.moc"

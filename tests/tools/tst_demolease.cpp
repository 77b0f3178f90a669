// The demo library as a user meets it: the lease composed, the tenant's
// name typed once and shown in every place, more snippets added to the
// schema list with every value kept, and a PDF saved with no blank left.

#include "app/MainMenu.h"
#include "editor/DocumentFiles.h"
#include "editor/FieldsPane.h"
#include "editor/FileDialogs.h"
#include "editor/RichEdit.h"
#include "schemas/SchemaComposer.h"
#include "schemas/SchemaListBox.h"
#include "snippets/SnippetLibrary.h"
#include "tests/app/StartedWindow.h"
#include "ui/TNVXComboBox.h"

#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Answers only the PDF save question, with whatever fileName holds; the open and save questions
// get an empty name and the printer choice reports false, so any other path through these dialogs
// ends without a file.
class PdfDialog : public DocumentFileDialogs {
public:
    // Must be set before the PDF action is triggered; left empty, pdfFileName hands back an empty
    // name.
    QString fileName;
    QString openFileName(QWidget *) override { return {}; }
    QString saveFileName(QWidget *) override { return {}; }
    QString pdfFileName(QWidget *) override { return fileName; }
    bool choosePrinter(QWidget *, QPrinter &) override { return false; }
};

// Picks the first item whose text equals the title exactly, makes it current and emits selected
// itself, so whatever is connected to that signal runs as on a user's choice; with no such title
// nothing changes and false comes back.
bool chooseByTitle(TNVXComboBox *box, const QString &title)
{
    for (int i = 0; i < box->count(); ++i)
        if (box->itemText(i) == title) {
            box->setCurrentIndex(i);
            emit box->selected(i);
            return true;
        }
    return false;
}

} // namespace

class TestDemoLease : public QObject {
    Q_OBJECT
private slots:
    void leaseFilledOnceSavedWithoutBlanks();
};

// Builds a fresh database with the host's init in a temporary directory, starts the window on it
// and drives it only through the pane, the list boxes and the menu actions.
void TestDemoLease::leaseFilledOnceSavedWithoutBlanks()
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("demo.fdb"));
    QProcess host;
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.start(QStringLiteral(TESSARO_HOST), {QStringLiteral("init"), db});
    // The wait is capped at 120000 ms; merged channels put the host's error output into readAll,
    // which becomes the failure text when the exit code is not zero.
    QVERIFY(host.waitForFinished(120000));
    QVERIFY2(host.exitCode() == 0, host.readAll().constData());

    StartedWindow window(db, QStringLiteral("devov"));
    QCOMPARE(window.started, TForm1::StartResult::Running);
    TForm1 &form = *window.form;
    RichEdit &document = *form.REdit();
    FieldsPane &pane = *form.fieldsPane();
    QVERIFY(chooseByTitle(form.schemas()->CBSchem, QStringLiteral("Umowa najmu lokalu mieszkalnego")));
    QVERIFY(pane.wantsToShow());
    // Placeholders are counted before anything is filled, and at least two are required, so the
    // check after typing shows one value reaching several places.
    const int tenantPlaces = int(document.plainText().count(QStringLiteral("{{Najemca}}")));
    QVERIFY(tenantPlaces >= 2);

    QLineEdit *tenant = pane.editOf(QStringLiteral("Najemca"));
    QTest::keyClicks(tenant, QStringLiteral("Jan Kowalski"));
    // QTRY_COMPARE polls until the count matches or its timeout passes, which allows for the pane
    // updating the document after the key events.
    QTRY_COMPARE(document.plainText().count(QStringLiteral("Jan Kowalski")), tenantPlaces);

    // More snippets in the list: the values stay, and the new places of a
    // field already filled are filled too.
    const int datePlaces = int(document.plainText().count(QStringLiteral("{{Data zawarcia}}")));
    pane.editOf(QStringLiteral("Data zawarcia"))->setText(QStringLiteral("12 marca 2025"));
    // setText does not emit textEdited in Qt, so the signal is emitted by hand to make the pane
    // treat the value as typed.
    emit pane.editOf(QStringLiteral("Data zawarcia"))->textEdited(QStringLiteral("12 marca 2025"));
    QVERIFY(chooseByTitle(form.snippets()->CBWyc, QStringLiteral("Umowa o dzieło")));
    form.menu().Wstawwszystkiedoschematu1->trigger();
    QVERIFY(window.dialogs.shown().isEmpty()); // no question: values are not edits
    QCOMPARE(document.plainText().count(QStringLiteral("Jan Kowalski")), tenantPlaces);
    // The added snippet brings exactly one more date placeholder, and it arrives already filled
    // with the value typed above.
    QCOMPARE(document.plainText().count(QStringLiteral("12 marca 2025")), datePlaces + 1);

    // Every other field filled; the PDF goes without a question.
    for (QLineEdit *edit : pane.findChildren<QLineEdit *>())
        if (edit->text().isEmpty())
            pane.setValues({{edit->accessibleName(), QStringLiteral("wartość ") + edit->accessibleName()}});
    // The loop above fills each empty edit under its accessible name, so no opening braces may
    // remain anywhere in the document.
    QVERIFY(!document.plainText().contains(QStringLiteral("{{")));
    PdfDialog pdf;
    pdf.fileName = dir.filePath(QStringLiteral("umowa.pdf"));
    // The dialogs object lives on this stack frame until the end of the test, after the PDF action
    // has used it.
    form.documentFiles()->setDialogs(&pdf);
    form.menu().ZapiszjakoPDF1->trigger();
    QVERIFY(window.dialogs.shown().isEmpty());
    QVERIFY(QFile::exists(pdf.fileName));

    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // The PDF has already been shown to exist; only the text check is skipped when the tool is
    // missing.
    if (pdftotext.isEmpty())
        QSKIP("pdftotext is not installed (scripts/install-deps.sh installs it)");
    QProcess text;
    // The "-" argument makes pdftotext write the extracted text to standard output, which is read
    // below.
    text.start(pdftotext, {pdf.fileName, QStringLiteral("-")});
    QVERIFY(text.waitForFinished(60000));
    const QString written = QString::fromUtf8(text.readAllStandardOutput());
    // simplified collapses line breaks and runs of spaces, so a name split over two lines of the
    // extracted text still matches.
    QVERIFY(written.simplified().contains(QStringLiteral("Jan Kowalski")));
    QVERIFY(!written.contains(QStringLiteral("{{")));
}

QTEST_MAIN(TestDemoLease)
#include "tst_demolease.moc"

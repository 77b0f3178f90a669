// What a new user tripped over in the started main window: the status bar
// (what the document holds, the last notice), the library's width kept
// between runs, the read-only preview, the header labels' full text.

#include "app/DocumentStatus.h"
#include "core/FileNotes.h"
#include "app/WindowLayout.h"
#include "app/mojeInstal.h"
#include "editor/RichEdit.h"
#include "schemas/SchemaComposer.h"
#include "schemas/SchemaListBox.h"
#include "snippets/SnippetLibrary.h"
#include "store/Tables.h"
#include "store/mojeDB.h"
#include "tests/app/StartedWindow.h"
#include "tests/common/TestDatabase.h"
#include "ui/CutTextHint.h"
#include "ui/FoliantoApplication.h"
#include "ui/mojeDialog.h"

#include <QLabel>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>

// Drives the started main window against a fresh test database in each case; countsText needs no
// window and checks only the status-bar text.
class TestWindowAids : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void countsText_data();
    void countsText();
    void statusBarFollowsTheDocumentAndKeepsTheNotice();
    void libraryWidthIsKeptBetweenRuns();
    void previewIsReadOnly();
    void cutLabelShowsItsText();

private:
    std::unique_ptr<StartedWindow> startWindow();
    std::unique_ptr<TestDatabase> m_db;
};

void TestWindowAids::init()
{
    // A new database per case, so text or settings from one case never reach the next.
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    // Adds the user devov, the name startWindow starts the window as.
    QVERIFY(ExecStatement(QLatin1String(Sql::InsertUser), {"devov", 1, "2024-01-01 08:00:00"}, QStringLiteral("SIS")));
    // With the settings cleared, each case starts from the designed library width, which
    // libraryWidthIsKeptBetweenRuns checks first.
    mojeInstal::OpenProgramSettings()->clear();
}

void TestWindowAids::cleanup() { m_db.reset(); }

std::unique_ptr<StartedWindow> TestWindowAids::startWindow()
{
    auto window = std::make_unique<StartedWindow>(m_db->path(), QStringLiteral("devov"));
    // Null unless the start result is Running, so each caller's QVERIFY(window) ends the case on a
    // failed start.
    return window->started == TForm1::StartResult::Running ? std::move(window) : nullptr;
}

void TestWindowAids::countsText_data()
{
    QTest::addColumn<int>("snippets");
    QTest::addColumn<qint64>("characters");
    QTest::addColumn<QString>("text");
    const QChar space(0x00A0); // the Polish thousands separator
    QTest::newRow("empty") << 0 << qint64(0) << QStringLiteral("Wycinków: 0 · znaków: 0");
    // Polish leaves four digits ungrouped.
    QTest::newRow("a contract") << 12 << qint64(8431) << QStringLiteral("Wycinków: 12 · znaków: 8431");
    // 18431 has five digits, so Polish groups it as 18, the no-break space, 431.
    QTest::newRow("a long one") << 12 << qint64(18431) << QStringLiteral("Wycinków: 12 · znaków: 18") + space + "431";
    QTest::newRow("other locales group as they do")
        << 1500 << qint64(1100000) << QStringLiteral("Wycinków: 1.500 · znaków: 1.100.000"); // German
    QTest::newRow("a very long one") << 15000 << qint64(1100000)
                                     << QStringLiteral("Wycinków: 15") + space + "000 · znaków: 1" + space + "100"
                                            + space + "000";
}

void TestWindowAids::countsText()
{
    QFETCH(int, snippets);
    QFETCH(qint64, characters);
    QFETCH(QString, text);
    // The data tag picks the locale: tags starting with "other" use German, and every other row
    // uses Polish.
    const QLocale locale = QString::fromLatin1(QTest::currentDataTag()).startsWith(QLatin1String("other"))
                               ? QLocale(QLocale::German, QLocale::Germany)
                               : QLocale(QLocale::Polish, QLocale::Poland);
    QCOMPARE(DocumentStatus::CountsText(snippets, characters, locale), text);
}

void TestWindowAids::statusBarFollowsTheDocumentAndKeepsTheNotice()
{
    const auto window = startWindow();
    QVERIFY(window);
    TForm1 &form = *window->form;
    auto *counts = form.statusBar()->findChild<QLabel *>(QStringLiteral("StatusCounts"));
    auto *notice = form.statusBar()->findChild<QLabel *>(QStringLiteral("StatusNotice"));
    QVERIFY(counts && notice);
    // Before anything is loaded, the label shows zero snippets and zero characters in the default
    // locale.
    QCOMPARE(counts->text(), DocumentStatus::CountsText(0, 0, QLocale()));

    // A document read from a file (a new document in the editor), then typed into.
    form.REdit()->loadRtf("{\\rtf1\\ansi\\ansicpg1250 \\'a71\\par Zapis\\'f3w\\par}");
    // Loading the RTF by itself updates the character count, to the 9 characters of the loaded
    // text.
    QCOMPARE(counts->text(), DocumentStatus::CountsText(0, 9, QLocale()));
    form.REdit()->setReadOnly(false);
    QTextCursor cursor(form.REdit()->document());
    cursor.movePosition(QTextCursor::End);
    // The inserted text has 9 characters, which raises the count from 9 to 18.
    cursor.insertText(QStringLiteral(" i więcej"));
    QCOMPARE(counts->text(), DocumentStatus::CountsText(0, 18, QLocale()));

    SchemaListBox *list = form.schemas()->LBSchem;
    list->appendEntry({QStringLiteral("Najem – przedmiot"), QStringLiteral("K1DW")});
    list->appendEntry({QStringLiteral("Najem – czynsz"), QStringLiteral("K2DW")});
    // The snippet count follows the schema list's entries: two appended give 2 and clearing gives
    // 0, while the character count stays 18.
    QCOMPARE(counts->text(), DocumentStatus::CountsText(2, 18, QLocale()));
    list->clear();
    QCOMPARE(counts->text(), DocumentStatus::CountsText(0, 18, QLocale()));

    QVERIFY(notice->text().isEmpty());
    // Each notice gets the hour and minute appended in parentheses, as the pattern checks, and a
    // second notice replaces the first.
    ShowNotice(QStringLiteral("Zmieniono wycinek"), 0.5);
    QVERIFY2(QRegularExpression(QStringLiteral("^Zmieniono wycinek \\(\\d\\d:\\d\\d\\)$")).match(notice->text()).hasMatch(),
             qPrintable(notice->text()));
    ShowNotice(QStringLiteral("Dokument skopiowano"), 0.5);
    QVERIFY(notice->text().startsWith(QStringLiteral("Dokument skopiowano (")));

    // Why one of the program's files cannot be used, noted on another
    // thread, is kept there the same way.
    const QString note = QStringLiteral("Słownik użytkownika nie został wczytany: slownik.txt: to nie jest zwykły plik");
    // The note is made on a worker thread that is joined at once; QTRY_VERIFY2 then runs the event
    // loop until the label shows the note with its time.
    std::thread([&] { privatefiles::Note(note); }).join();
    QTRY_VERIFY2(notice->text().startsWith(note + QStringLiteral(" (")), qPrintable(notice->text()));
}

// The width the user drags the library to is where the next run puts it.
void TestWindowAids::libraryWidthIsKeptBetweenRuns()
{
    {
        const auto window = startWindow();
        QVERIFY(window);
        // A fixed window width makes the splitter sizes predictable: 450 for the library leaves
        // 780 minus 450 minus the handle width for the editor.
        window->form->resize(780, 500);
        window->form->show();
        auto *client = qobject_cast<QSplitter *>(window->form->centralWidget());
        QVERIFY(client);
        QCOMPARE(client->sizes().value(0), Unit1::LeftPanelWidth);
        client->setSizes({450, 780 - 450 - Unit1::SplitterWidth});
        // setSizes alone does not emit splitterMoved, so the test emits it to reach the code that
        // stores the width; QTRY_COMPARE waits for the stored value.
        emit client->splitterMoved(450, 1); // as a drag of the handle says it
        QTRY_COMPARE(mojeInstal::OpenProgramSettings()->value(QLatin1String(Unit1::LeftPanelWidthKey)).toInt(), 450);
    }
    // The first window is gone once its block ends, so this start reads only what the settings
    // kept.
    const auto again = startWindow();
    QVERIFY(again);
    again->form->resize(780, 500);
    again->form->show();
    auto *client = qobject_cast<QSplitter *>(again->form->centralWidget());
    QCOMPARE(client->sizes().value(0), 450);
    // A width the window cannot give leaves the editor its minimum.
    mojeInstal::OpenProgramSettings()->setValue(QLatin1String(Unit1::LeftPanelWidthKey), 5000);
    // With 5000 stored, re-applying the start sizes leaves the editor exactly its minimum width.
    Unit1::SetStartSizes(*client);
    QCOMPARE(client->sizes().value(1), Unit1::EditorMinimumWidth);
}

void TestWindowAids::previewIsReadOnly()
{
    const auto window = startWindow();
    QVERIFY(window);
    RichEdit *preview = window->form->snippets()->REWyc;
    QVERIFY(preview->isReadOnly());
    preview->loadRtf("{\\rtf1\\ansi\\ansicpg1250 Podgl\\'b9d\\par}");
    preview->show();
    preview->setFocus();
    // Keys typed into the focused preview leave its text as loaded.
    QTest::keyClicks(preview, QStringLiteral("xyz"));
    QCOMPARE(preview->plainText(), QStringLiteral("Podgląd"));
}

void TestWindowAids::cutLabelShowsItsText()
{
    QWidget header;
    header.resize(185, 46);
    auto *label = new QLabel(QStringLiteral("Schematy"), &header);
    label->move(10, 5);
    // Sized to its short text, the label fits the 185-pixel header, so it is not reported cut; the
    // long text, sized the same way, runs past the header and is reported cut.
    label->adjustSize();
    ShowCutTextAsHint(label);
    QVERIFY(!IsTextCut(*label));
    label->setText(QStringLiteral("Schematy z grupy: Umowy najmu lokali użytkowych i mieszkalnych"));
    label->adjustSize();
    QVERIFY(IsTextCut(*label));
}

int main(int argc, char **argv)
{
    // Private settings: the tests write the host's "serverName" and the
    // program's own settings.
    QTemporaryDir config;
    // Set before the application object exists, so settings written through QSettings land in the
    // temporary folder for the whole run.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    FoliantoApplication app(argc, argv);
    InstallDialogFailureReporter();
    TestWindowAids test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowaids.moc"

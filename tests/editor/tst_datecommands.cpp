// The date menu: captions for the start day in the system's language, and
// inserting the caption's date at the caret or over the selection.

#include "editor/DateCommands.h"
#include "editor/FormatToolBar.h"
#include "editor/RichEdit.h"

#include <QAction>
#include <QDateTime>
#include <QLocale>
#include <QMenu>
#include <QtTest>

class TestDateCommands : public QObject {
    Q_OBJECT
private slots:
    void captions_data();
    void captions();
    void insertsTheCaptionsDate_data();
    void insertsTheCaptionsDate();
};

void TestDateCommands::captions_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("dat1");
    QTest::addColumn<QString>("dat2");
    const QDateTime march5(QDate(2024, 3, 5), QTime(23, 59, 58));
    const QDateTime december31(QDate(1999, 12, 31), QTime(0, 0, 1));
    QTest::newRow("Polish, the month as a date takes it") << march5 << "pl_PL" << "Datę 2024-03-05"
                                                          << "Datę 5 marca 2024";
    QTest::newRow("Polish, two-digit day") << december31 << "pl_PL" << "Datę 1999-12-31"
                                           << "Datę 31 grudnia 1999";
    QTest::newRow("English") << march5 << "en_GB" << "Datę 2024-03-05" << "Datę 5 March 2024";
}

// The captions are fixed from the moment given (the program's start), so
// the menu keeps offering that day after midnight.
void TestDateCommands::captions()
{
    QFETCH(QDateTime, now);
    QFETCH(QString, locale);
    QFETCH(QString, dat1);
    QFETCH(QString, dat2);
    FormatToolBar bar;
    RichEdit editor;
    DateCommands dates(bar.dateMenu(), &editor);
    dates.CaptionItems(now, QLocale(locale));
    const QList<QAction *> items = bar.dateMenu()->actions();
    QCOMPARE(items.size(), 2);
    QCOMPARE(items[0]->objectName(), QStringLiteral("Dat1"));
    QCOMPARE(items[0]->text(), dat1);
    QCOMPARE(items[1]->objectName(), QStringLiteral("Dat2"));
    QCOMPARE(items[1]->text(), dat2);
}

void TestDateCommands::insertsTheCaptionsDate_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("expected");
    QTest::newRow("at the caret") << 0 << 8 << 0 << "Kraków, 2024-03-05dnia";
    QTest::newRow("over the selection") << 1 << 8 << 4 << "Kraków, 5 marca 2024";
}

void TestDateCommands::insertsTheCaptionsDate()
{
    QFETCH(int, item);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QString, expected);
    FormatToolBar bar;
    RichEdit editor;
    DateCommands dates(bar.dateMenu(), &editor);
    dates.CaptionItems(QDateTime(QDate(2024, 3, 5), QTime(12, 0)), QLocale(QStringLiteral("pl_PL")));
    editor.setPlainText(QStringLiteral("Kraków, dnia"));
    editor.setSelection(start, length);
    // The menu's own signal, as a click on the item gives it.
    bar.dateMenu()->actions()[item]->trigger();
    QCOMPARE(editor.plainText(), expected);
    QCOMPARE(editor.selLength(), 0);
    QCOMPARE(editor.selStart(), expected.size() - (item == 0 ? 4 : 0));

    // Accelerator marks a menu may have added are not part of the date.
    QAction *marked = bar.dateMenu()->actions()[0];
    marked->setText(QStringLiteral("&Datę 2024-&03-05"));
    editor.setPlainText(QString());
    dates.Dat1Click(marked);
    QCOMPARE(editor.plainText(), QStringLiteral("2024-03-05"));
}

QTEST_MAIN(TestDateCommands)
#include "tst_datecommands.moc"

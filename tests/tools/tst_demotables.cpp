// The demo library on tables as narrow as the program's values allow, with
// fixed-length (CHAR) text columns as older databases have them: a user
// stores a passage of the composed document as a new snippet, is asked
// before a second one of that name, renames it and deletes it, through the
// window's menus.

#include "app/MainMenu.h"
#include "editor/RichEdit.h"
#include "schemas/SchemaComposer.h"
#include "snippets/SnippetLibrary.h"
#include "snippets/SnippetListBox.h"
#include "store/FbClient.h"
#include "store/Tables.h"
#include "store/mojeDB.h"
#include "tests/app/StartedWindow.h"
#include "tests/common/TestDatabase.h"
#include "ui/TNVXComboBox.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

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

QStringList titlesOf(const KeyedEntries &entries)
{
    QStringList titles;
    for (const KeyedEntry &entry : entries)
        titles << entry.title;
    return titles;
}

// The snippets of that title as stored: their key and the key they are filed under.
QList<QPair<QString, QString>> storedByTitle(const QString &title)
{
    CommitOnScopeExit commit;
    QueryPtr q = OpenQuery(QStringLiteral("select gid, gids from KD_WYCINKI where tytul=:t"), {title});
    QList<QPair<QString, QString>> rows;
    for (q->first(); !q->eof(); q->next())
        rows.append({StoredText(q->field(0)), StoredText(q->field(1))});
    return rows;
}

} // namespace

class TestDemoTables : public QObject {
    Q_OBJECT
private slots:
    void storeRenameDeleteOnCharColumns();
};

void TestDemoTables::storeRenameDeleteOnCharColumns()
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("demo.fdb"));
    QProcess host;
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.start(QStringLiteral(TESSARO_HOST), {QStringLiteral("init"), db, QStringLiteral("--tables"), QStringLiteral("char")});
    QVERIFY(host.waitForFinished(120000));
    QVERIFY2(host.exitCode() == 0, host.readAll().constData());

    StartedWindow window(db, QStringLiteral("devov"));
    QCOMPARE(window.started, TForm1::StartResult::Running);
    TForm1 &form = *window.form;
    {
        // The demo's own tables: fixed-length titles.
        QueryPtr q = OpenQuery(QStringLiteral("select tytul from KD_WYCINKI where 1 is null"));
        QCOMPARE(q->columns().first().sqlType, unsigned(SQL_TEXT));
        CommitIfActive();
    }
    const QString lease = QStringLiteral("Umowa najmu lokalu mieszkalnego");
    QVERIFY(chooseByTitle(form.schemas()->CBSchem, lease));
    QVERIFY(chooseByTitle(form.snippets()->CBWyc, lease));
    const QString schemaKey = form.snippets()->CBWyc->SelectedKey();
    QCOMPARE(schemaKey.size(), 34);
    SnippetListBox &list = *form.snippets()->LBWyc;
    const int before = list.count();

    // "Zapamiętaj jako nowy" with a passage of the document selected.
    RichEdit &document = *form.REdit();
    document.setSelection(0, 40);
    const QString title = QStringLiteral("Nagłówek umowy");
    window.dialogs.answerText(title);
    form.menu().Zapamitajjakonowy2->trigger();
    for (const ScriptedResponder::Shown &shown : window.dialogs.shown())
        QVERIFY2(shown.what == ScriptedResponder::What::Prompt, qPrintable(shown.text));
    QCOMPARE(list.count(), before + 1);
    QVERIFY(titlesOf(list.entries()).contains(title));
    const QList<QPair<QString, QString>> stored = storedByTitle(title);
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().second, schemaKey);
    const QString snippetKey = stored.first().first;

    // The same name again: asked, and No stores nothing.
    window.dialogs.clear();
    window.dialogs.answerText(title);
    window.dialogs.answerNo();
    form.menu().Zapamitajjakonowy2->trigger();
    QCOMPARE(window.dialogs.shown().last().text, QStringLiteral("Wycinek o tej nazwie już istnieje. Zapisać mimo to?"));
    QCOMPARE(storedByTitle(title).size(), 1);

    // "Zmień nazwę": the list and the row take the new title.
    window.dialogs.clear();
    QVERIFY(list.selectKey(snippetKey) >= 0);
    const QString renamed = QStringLiteral("Strony umowy najmu");
    window.dialogs.answerText(renamed);
    form.menu().Zmienazw1->trigger();
    QCOMPARE(window.dialogs.shown().size(), 2);
    QCOMPARE(window.dialogs.shown().last().text, QStringLiteral("Zmieniono nazwę wycinka"));
    QVERIFY(titlesOf(list.entries()).contains(renamed));
    QVERIFY(!titlesOf(list.entries()).contains(title));
    QCOMPARE(storedByTitle(renamed).size(), 1);

    // "Usuń": gone from the list and the table.
    window.dialogs.clear();
    QVERIFY(list.selectKey(snippetKey) >= 0);
    form.menu().Usu2->trigger();
    QVERIFY(window.dialogs.shown().isEmpty());
    QCOMPARE(list.count(), before);
    QVERIFY(storedByTitle(renamed).isEmpty());
}

QTEST_MAIN(TestDemoTables)
#include "tst_demotables.moc"

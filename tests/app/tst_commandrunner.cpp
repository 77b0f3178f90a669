// Commands that fail, started the way a user starts them (a menu item, a
// selector's choice, a click in a list): the failure is shown once, nothing
// unwinds through the toolkit's frames, and the program goes on working.

#include "app/MainMenu.h"
#include "app/Unit1.h"
#include "schemas/SchemaComposer.h"
#include "schemas/SchemaListBox.h"
#include "snippets/SnippetLibrary.h"
#include "snippets/SnippetListBox.h"
#include "store/Tables.h"
#include "store/mojeDB.h"
#include "tests/app/StartedWindow.h"
#include "tests/common/TestDatabase.h"
#include "tests/schemas/LibraryRows.h"
#include "ui/CommandRunner.h"
#include "ui/FoliantoApplication.h"
#include "ui/TNVXComboBox.h"

#include <QTemporaryDir>
#include <QtTest>

class TestCommandRunner : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void slotsTakeWhatTheyNeed();
    void failingMenuCommand();
    void failingSelectorChoice();
    void failingListClick();

private:
    // The failure texts shown since the last clear.
    QStringList errorsShown() const;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<StartedWindow> m_window;
    TForm1 *m_form = nullptr;
    ScriptedResponder *m_dialogs = nullptr;
};

void TestCommandRunner::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    QVERIFY(ExecStatement(QLatin1String(Sql::InsertUser), {"devov", 0, "2024-01-01 08:00:00"}, QStringLiteral("SIS")));
    LibraryRows::insertSnippet("W1DW", QStringLiteral("Przedmiot"), "S1DS", " ",
                               LibraryRows::rtfOf({QStringLiteral("\\'a7 Przedmiot umowy")}));
    LibraryRows::insertSchema("S1DS", QStringLiteral("Umowa sprzedaży"), LibraryRows::schemaContent({"W1DW"}));
    m_window = std::make_unique<StartedWindow>(m_db->path(), QStringLiteral("devov"));
    QCOMPARE(m_window->started, TForm1::StartResult::Running);
    m_form = m_window->form.get();
    m_dialogs = &m_window->dialogs;
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
}

void TestCommandRunner::cleanup()
{
    m_window.reset();
    m_db.reset();
}

QStringList TestCommandRunner::errorsShown() const
{
    QStringList texts;
    for (const ScriptedResponder::Shown &s : m_dialogs->shown())
        if ((s.what == ScriptedResponder::What::Message && s.kind == MessageKind::Error)
            || s.what == ScriptedResponder::What::Exception)
            texts << s.text;
    return texts;
}

// A slot may take fewer arguments than its signal gives, and a failure
// inside it stays there.
void TestCommandRunner::slotsTakeWhatTheyNeed()
{
    QAction action;
    action.setCheckable(true);
    int calls = 0;
    bool lastChecked = false;
    ConnectCommand(&action, &QAction::triggered, &action, [&] { ++calls; });
    ConnectCommand(&action, &QAction::triggered, &action, [&](bool checked) { lastChecked = checked; });
    ConnectCommand(&action, &QAction::triggered, &action, [] { throw StoreError(QStringLiteral("nie wyszło")); });
    action.trigger();
    QCOMPARE(calls, 1);
    QVERIFY(lastChecked);
    QCOMPARE(errorsShown(), QStringList{QStringLiteral("Błąd:\rnie wyszło")});
    QVERIFY(!RunCommand([] { throw SilentAbort(); }));
    QCOMPARE(errorsShown().size(), 1);
}

// The delete of the chosen snippet is refused by the database: the error is
// shown once, the lists keep the snippet, and the next command works.
void TestCommandRunner::failingMenuCommand()
{
    QVERIFY(ExecStatement(QStringLiteral("create exception keep_it 'Tego wycinka nie wolno usunąć'")));
    QVERIFY(ExecStatement(QStringLiteral("create trigger keep_snippets for KD_WYCINKI before delete as "
                                         "begin exception keep_it; end")));
    SnippetLibrary *library = m_form->snippets();
    library->CBWyc->SelectKey("S1DS");
    library->CBWycSelect();
    library->LBWyc->selectKey("W1DW");
    const int escaped = EscapedExceptionCount();

    m_form->menu().Usu2->trigger();

    const QStringList errors = errorsShown();
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().startsWith(QStringLiteral("Błąd:\r")), qPrintable(errors.first()));
    QVERIFY2(errors.first().contains(QStringLiteral("Tego wycinka nie wolno usunąć")), qPrintable(errors.first()));
    QCOMPARE(EscapedExceptionCount(), escaped);
    QCOMPARE(library->LBWyc->keys(), QStringList{"W1DW"});
    QVERIFY(!IsTransactionActive());

    m_dialogs->clear();
    m_form->menu().Wyczy1->trigger();
    QCOMPARE(m_form->schemas()->LBSchem->count(), 0);
    QVERIFY(errorsShown().isEmpty());
}

// Choosing a schema whose list cannot be read: one error, the previous
// state kept, and the program still answers.
void TestCommandRunner::failingSelectorChoice()
{
    QVERIFY(ExecStatement(QStringLiteral("alter table KD_SCHEMATY alter column SCHEMAT to SCHEMAT_X")));
    TNVXComboBox *selector = m_form->schemas()->CBSchem;
    const int row = selector->findText(QStringLiteral("Umowa sprzedaży"));
    QVERIFY(row >= 0);
    const int escaped = EscapedExceptionCount();

    selector->setCurrentIndex(row);
    emit selector->activated(row); // what the popup says when the user picks the row

    QCOMPARE(errorsShown().size(), 1);
    QVERIFY2(errorsShown().first().contains(QStringLiteral("SCHEMAT")), qPrintable(errorsShown().first()));
    QCOMPARE(EscapedExceptionCount(), escaped);
    QCOMPARE(m_form->schemas()->LBSchem->count(), 0);
    m_form->menu().Wybierajwggrup1->trigger();
    QCOMPARE(errorsShown().size(), 1);
}

// A click in the snippet list whose preview cannot be read.
void TestCommandRunner::failingListClick()
{
    SnippetLibrary *library = m_form->snippets();
    library->CBWyc->SelectKey("S1DS");
    library->CBWycSelect();
    QVERIFY(ExecStatement(QStringLiteral("alter table KD_WYCINKI alter column WYCINEK to WYCINEK_X")));
    SnippetListBox *list = library->LBWyc;
    const int escaped = EscapedExceptionCount();

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());

    QCOMPARE(errorsShown().size(), 1);
    QVERIFY2(errorsShown().first().contains(QStringLiteral("WYCINEK")), qPrintable(errorsShown().first()));
    QCOMPARE(EscapedExceptionCount(), escaped);
    QVERIFY(m_form->isVisible());
}

int main(int argc, char **argv)
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    FoliantoApplication app(argc, argv);
    InstallDialogFailureReporter();
    TestCommandRunner test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_commandrunner.moc"

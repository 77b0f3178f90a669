// Keeping templates through the main window's menus: the "Schematy"
// commands, the schema and snippet groups, and a drag from the schema list
// onto the snippet list, as a user goes through them.

#include "app/LaunchCheck.h"
#include "app/MainMenu.h"
#include "app/Unit1.h"
#include "app/messTes.h"
#include "app/mojeInstal.h"
#include "schemas/SchemaCommands.h"
#include "schemas/SchemaComposer.h"
#include "schemas/SchemaGroups.h"
#include "schemas/SchemaListBox.h"
#include "snippets/SnippetGroups.h"
#include "snippets/SnippetLibrary.h"
#include "snippets/SnippetListBox.h"
#include "store/ConnectionSettings.h"
#include "store/Tables.h"
#include "tests/common/KeyedEntryText.h"
#include "tests/app/StartedWindow.h"
#include "tests/common/TestDatabase.h"
#include "tests/schemas/LibraryRows.h"
#include "tests/schemas/SchemaRows.h"
#include "tests/schemas/ScriptedChooser.h"
#include "ui/DialogResponder.h"
#include "ui/FoliantoApplication.h"
#include "ui/ScriptedResponder.h"
#include "ui/TNVXComboBox.h"

#include <QAction>
#include <QDBusConnection>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

// Each test starts from a window for anowak, status 1, with no level row. Level 1 therefore leaves
// the governed schema commands enabled.
class TestTemplateWiring : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void everyTemplateItemIsWired();
    void keepATemplate();
    void groupSchemasAndBrowse();
    void groupSnippetsByDragging();
    void renameFollowsItsMenuItem();

private:
    // Looks a menu item up on the current window by name. It returns nullptr for an unknown name,
    // which the callers verify.
    QAction *item(const char *name) const { return Unit1::MenuItem(*m_form, QLatin1String(name)); }

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<StartedWindow> m_window;
    // m_form, m_dialogs and m_chooser all point into m_window and are not owned here.
    TForm1 *m_form = nullptr;
    ScriptedResponder *m_dialogs = nullptr;
    ScriptedChooser *m_chooser = nullptr;
};

void TestTemplateWiring::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    QVERIFY(ExecStatement(QLatin1String(Sql::InsertUser), {"anowak", 1, "2024-01-01 08:00:00"}, QStringLiteral("SIS")));
    // The library has two snippets in S1DS, W1DW and W2DW, but the schema lists only W1DW.
    // keepATemplate later adds W2DW and checks the saved list.
    LibraryRows::insertSnippet("W1DW", QStringLiteral("Przedmiot"), "S1DS", " ",
                               LibraryRows::rtfOf({QStringLiteral("\\'a7 Przedmiot umowy")}));
    LibraryRows::insertSnippet("W2DW", QStringLiteral("Cena"), "S1DS", " ", LibraryRows::rtfOf({QStringLiteral("\\'a7 Cena")}));
    LibraryRows::insertSchema("S1DS", QStringLiteral("Umowa sprzedaży"), LibraryRows::schemaContent({"W1DW"}));
    m_window = std::make_unique<StartedWindow>(m_db->path(), QStringLiteral("anowak"));
    QCOMPARE(m_window->started, TForm1::StartResult::Running);
    m_form = m_window->form.get();
    m_dialogs = &m_window->dialogs;
    // m_form is the chooser's parent. The chooser stands in for the group dialog, so tests set
    // answer or pick and read shown and offered.
    m_chooser = new ScriptedChooser(m_form);
    m_form->setSchemaGroupChooser(m_chooser);
}

void TestTemplateWiring::cleanup()
{
    // The window goes first because it uses the database connection.
    m_window.reset();
    m_db.reset();
}

// Each item reaches its command: what the command asks or shows first
// tells which one ran (questions are answered No, prompts cancelled).
void TestTemplateWiring::everyTemplateItemIsWired()
{
    // The setup gives every command something to act on: a chosen schema, a named schema group,
    // and a snippet group G2 holding W1DW, selected in group mode.
    SchemaComposer *schemas = m_form->schemas();
    SnippetLibrary *snippets = m_form->snippets();
    QVERIFY(schemas->CBSchem->SelectKey("S1DS") >= 0);
    schemas->CBSchemSelect();
    // The group's fields are set directly, so "Umowy" appears in the Usu4 question without a group
    // row existing.
    m_form->schemaGroups()->SchemaGroupGid = QStringLiteral("G1");
    m_form->schemaGroups()->SchemaGroupName = QStringLiteral("Umowy");
    QVERIFY(ExecStatement(QLatin1String(Sql::InsertSnippetGroup), {"G2", "Klauzule"}));
    QVERIFY(ExecStatement(QLatin1String(Sql::AttachSnippetToGroup), {"G2", "W1DW"}));
    // This switches the snippet combo to groups, so that G2 can be selected.
    item("Wybierajwggrup1")->trigger();
    QVERIFY(snippets->CBWyc->SelectKey("G2") >= 0);
    snippets->CBWycSelect();
    snippets->LBWyc->selectRow(0);
    // The chooser is cancelled, so the two chooser commands below only show it.
    m_chooser->answer = MrCancel;

    const QList<std::pair<const char *, QString>> items{
        {"Zapamitajjakonowy1", QStringLiteral("Nazwa schematu: ")},
        {"Zmie2", QStringLiteral("Zmieniono schemat")},
        {"Zmienazw2", QStringLiteral("Nowa nazwa schematu:")},
        {"Usu1", QStringLiteral("Usunąć schemat Umowa sprzedaży wraz z przypisanymi wycinkami ?")},
        {"Nowa2", QStringLiteral("Nazwa grupy: ")},
        {"Zmienazw4", QStringLiteral("Nowa nazwa grupy schematów")},
        {"Usu4", QStringLiteral("Usunąć grupę schematów Umowy ?\r(nie spowoduje to usunięcia schematów z tej grupy, \r"
                                " po prostu te schematy nie będą przypisane do żadnej grupy)")},
        {"Odczschematodgrupy1", QStringLiteral("Odłączyć wskazany schemat z grupy do której należy ?")},
        {"Nowa1", QStringLiteral("Nazwa grupy: ")},
        {"Zmienazw3", QStringLiteral("Zmienić nazwę grupy Klauzule ?\r"
                                     "(wycinki które należą do tej grupy będą nadal do niej przypisane)")},
        {"Usu3", QStringLiteral("Usunąć grupę Klauzule ?\r(nie spowoduje to usunięcia wycinków z tej grupy, \r"
                                " po prostu te wycinki nie będą przypisane do żadnej grupy)")},
        {"Usuwycinekzgrupy1", QStringLiteral("Odłączyć wskazany wycinek z grupy do której należy ?")},
    };
    for (const auto &[name, first] : items) {
        // Clearing the log makes first() the first dialog of this item alone.
        m_dialogs->clear();
        QAction *action = item(name);
        QVERIFY2(action && action->isEnabled(), name);
        action->trigger();
        QVERIFY2(!m_dialogs->shown().isEmpty(), name);
        QCOMPARE(m_dialogs->shown().first().text, first);
    }
    // The two that show the chooser.
    for (const char *name : {"WybierajzgrupySchem1", "Przyczschematdogrupy1"}) {
        // The shown count is taken before triggering, so each command must raise it by exactly
        // one.
        const int shown = m_chooser->shown;
        item(name)->trigger();
        QVERIFY2(m_chooser->shown == shown + 1, name);
    }
    item("WybierajzwszystkichSchem1")->trigger();
    // Choosing "all schemas" drops the group filter and checks its own radio item.
    QVERIFY(m_form->schemaGroups()->SchemaGroupGid.isEmpty());
    QVERIFY(item("WybierajzwszystkichSchem1")->isChecked());
}

// Compose, store as new, change and save, rename, delete.
void TestTemplateWiring::keepATemplate()
{
    SchemaComposer *schemas = m_form->schemas();
    QVERIFY(schemas->CBSchem->SelectKey("S1DS") >= 0);
    schemas->CBSchemSelect();
    // This answer becomes the name of the new schema.
    m_dialogs->answerText(QStringLiteral("Umowa z ceną"));
    item("Zapamitajjakonowy1")->trigger();
    // The store chooses the key, so it is found through the title.
    const QString key = SchemaRowByTitle(QStringLiteral("Umowa z ceną")).key;
    QVERIFY(schemas->CBSchem->IndexOfKey(key) >= 0);
    // The new schema also appears in the snippet library's combo.
    QVERIFY(m_form->snippets()->CBWyc->IndexOfKey(key) >= 0);
    // The author is the user the window was started for.
    QCOMPARE(SchemaRowByKey(key).author, QStringLiteral("anowak"));

    // Choose the new schema (the document is not empty: Yes), add a snippet, save.
    m_dialogs->answerYes();
    QVERIFY(schemas->CBSchem->SelectKey(key) >= 0);
    schemas->CBSchemSelect();
    // Adding W2DW to the schema list means the save must store both snippets in order.
    schemas->LBSchem->appendEntry({QStringLiteral("Cena"), "W2DW"});
    item("Zmie2")->trigger();
    QCOMPARE(m_dialogs->texts().last(), QStringLiteral("Zmieniono schemat"));
    QCOMPARE(SchemaRowByKey(key).list, LibraryRows::schemaContent({"W1DW", "W2DW"}));

    m_dialogs->answerText(QStringLiteral("Umowa sprzedaży z ceną"));
    item("Zmienazw2")->trigger();
    QCOMPARE(SchemaRowByKey(key).title, QStringLiteral("Umowa sprzedaży z ceną"));
    // The combo follows the rename without being reselected.
    QCOMPARE(schemas->CBSchem->SelectedText(), QStringLiteral("Umowa sprzedaży z ceną"));

    m_dialogs->answerYes();
    // Deleting removes the row and the key from both combos, then reports it.
    item("Usu1")->trigger();
    QVERIFY(!SchemaRowByKey(key).found);
    QCOMPARE(schemas->CBSchem->IndexOfKey(key), -1);
    QCOMPARE(m_form->snippets()->CBWyc->IndexOfKey(key), -1);
    QCOMPARE(m_dialogs->texts().last(), QStringLiteral("Usunięto schemat"));
}

void TestTemplateWiring::groupSchemasAndBrowse()
{
    m_dialogs->answerText(QStringLiteral("Umowy"));
    item("Nowa2")->trigger();
    // The group's gid is generated, so it is read back. The query's transaction is committed on
    // leaving the lambda, and the only group is the first row.
    const KeyedEntries groups = [] {
        CommitOnScopeExit commit;
        QueryPtr q = OpenQuery(QStringLiteral("select gid, grupa from KD_GRUPYSCHEM"));
        return KeyedEntries{{q->fieldByName("grupa").asString(), q->fieldByName("gid").asString()}};
    }();

    SchemaComposer *schemas = m_form->schemas();
    QVERIFY(schemas->CBSchem->SelectKey("S1DS") >= 0);
    m_chooser->pick = groups.first().key;
    item("Przyczschematdogrupy1")->trigger();
    // The stored group column is compared as bytes.
    QCOMPARE(SchemaRowByKey("S1DS").group, groups.first().key.toLatin1());

    item("WybierajzgrupySchem1")->trigger();
    // The chooser is offered exactly the groups in the database.
    QCOMPARE(m_chooser->offered, groups);
    QVERIFY(item("WybierajzgrupySchem1")->isChecked());
    QCOMPARE(schemas->LabelSchem->text(), QStringLiteral("Schematy \"Umowy\""));
    QCOMPARE(schemas->CBSchem->Items(), (KeyedEntries{{QStringLiteral("Umowa sprzedaży"), "S1DS"}}));

    // Cancelled: the radio pair stays as the filter is.
    m_chooser->answer = MrCancel;
    // First "all" is checked, then the group chooser is cancelled. The radio pair and the label
    // must stay on "all".
    item("WybierajzwszystkichSchem1")->trigger();
    item("WybierajzgrupySchem1")->trigger();
    QVERIFY(item("WybierajzwszystkichSchem1")->isChecked());
    QCOMPARE(schemas->LabelSchem->text(), QStringLiteral("Schematy"));
}

// In group mode with a group chosen, a snippet dragged from the schema list
// joins the group; in schema mode the snippet list refuses the drag.
void TestTemplateWiring::groupSnippetsByDragging()
{
    SnippetLibrary *snippets = m_form->snippets();
    SchemaListBox *schemaList = m_form->schemas()->LBSchem;
    QVERIFY(m_form->schemas()->CBSchem->SelectKey("S1DS") >= 0);
    m_form->schemas()->CBSchemSelect();
    schemaList->selectRow(0);

    // The snippet combo is in schema mode on S1DS, where the list refuses drops from the schema
    // list.
    QVERIFY(snippets->CBWyc->SelectKey("S1DS") >= 0);
    QVERIFY(!snippets->LBWyc->acceptsDropFrom(schemaList));

    m_dialogs->answerText(QStringLiteral("Klauzule"));
    // A new group, Klauzule, is created. After switching to group mode it is the only entry, and
    // it is then chosen.
    item("Nowa1")->trigger();
    item("Wybierajwggrup1")->trigger();
    QCOMPARE(snippets->CBWyc->count(), 1);
    snippets->CBWyc->setCurrentIndex(0);
    snippets->CBWycSelect();
    QVERIFY(snippets->LBWyc->acceptsDropFrom(schemaList));
    // Even in group mode the list refuses drops from itself.
    QVERIFY(!snippets->LBWyc->acceptsDropFrom(snippets->LBWyc));
    // The signal is emitted as a real drop from the schema list would emit it. Row 0 there, W1DW,
    // was selected above.
    emit snippets->LBWyc->entryDropped(schemaList, QPoint(2, 2));
    QCOMPARE(snippets->LBWyc->keys(), QStringList{"W1DW"});

    snippets->LBWyc->selectRow(0);
    m_dialogs->answerYes();
    item("Usuwycinekzgrupy1")->trigger();
    // Detaching the selected snippet from the group empties the list.
    QCOMPARE(snippets->LBWyc->count(), 0);
}

void TestTemplateWiring::renameFollowsItsMenuItem()
{
    QVERIFY(m_form->schemas()->CBSchem->SelectKey("S1DS") >= 0);
    // The command is called directly, not through its item, which shows the check lives inside the
    // command.
    item("Zmienazw2")->setEnabled(false); // as the rights leave it for this user
    m_dialogs->answerText(QStringLiteral("Inna"));
    m_form->schemaCommands()->ZmienazweSchematuClick();
    // No prompt is shown, so the scripted answer "Inna" is never used.
    QVERIFY(m_dialogs->shown().isEmpty());
    QCOMPARE(SchemaRowByKey("S1DS").title, QStringLiteral("Umowa sprzedaży"));
}

int main(int argc, char **argv)
{
    // Private settings: the tests write the host's "serverName".
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    FoliantoApplication app(argc, argv);
    InstallDialogFailureReporter();
    TestTemplateWiring test;
    // The macro records this source's folder for QFINDTESTDATA lookups.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_templatewiring.moc"

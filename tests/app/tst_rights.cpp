// Who may change the library: the number rule, the nine menu items at start,
// and Info > "Uprawnienia" for the administrator and everyone else, checked
// on a real database and, for what others see, from a second connection.

#include "app/LaunchCheck.h"
#include "app/MainMenu.h"
#include "app/Rights.h"
#include "app/Unit1.h"
#include "app/messTes.h"
#include "app/mojeInstal.h"
#include "snippets/SnippetLibrary.h"
#include "snippets/SnippetListBox.h"
#include "store/ConnectionSettings.h"
#include "store/FbClient.h"
#include "store/Tables.h"
#include "store/mojeDB.h"
#include "tests/common/TestDatabase.h"
#include "tests/schemas/LibraryRows.h"
#include "ui/DialogResponder.h"
#include "ui/FoliantoApplication.h"
#include "ui/ScriptedResponder.h"
#include "ui/TNVXComboBox.h"

#include <QAction>
#include <QDBusConnection>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>
#include <memory>

namespace {

// The administrator's user id as a QString. The tests pass it unchanged both as the start-up user
// argument and to Rights::Uprawnienia1Click.
const QString Admin = QString::fromLatin1(Rights::AdministratorId);

// The menu items the rights level governs, by the names the menu gives them.
const char *const Governed[] = {
    "Zapamitajjakonowy2", "Utwrzautomatyczniezdokumentu1", "Zmie1", "Zmienazw1", "Usu2", "Usuwszystkie1",
    "Zapamitajjakonowy1", "Zmie2", "Zmienazw2", "Usu1",
};

// The rights rows as another connection sees them: its own attachment and a
// transaction of its own, so only committed work shows.
QStringList committedLevelRows(const QString &databasePath)
{
    // One entry per stored uprDoSchemDok row, in fetch order. A NULL value becomes the text
    // "NULL", so an empty list means no row at all.
    QStringList rows;
    // The attachment uses the test credentials and is separate from the program's own connection,
    // so the program's open transaction cannot leak uncommitted rows into this read.
    const QByteArray dpb = fb::buildDpb({TestUser, TestPassword});
    // Every Firebird call below runs inside fb::call and reports through the one Status declared
    // at its top.
    fb::call([&] {
        fb::Status st;
        const QByteArray name = QFile::encodeName(databasePath);
        fb::Ref<Firebird::IAttachment> att(fb::provider()->attachDatabase(
            &st, name.constData(), unsigned(dpb.size()), reinterpret_cast<const unsigned char *>(dpb.constData())));
        // The transaction has no parameter block, so it takes Firebird's default snapshot
        // isolation: only work committed before it began is visible.
        fb::Ref<Firebird::ITransaction> tra(att->startTransaction(&st, 0, nullptr));
        const char *sql = "select wartosc from ini where klucz='uprDoSchemDok'";
        // The statement is prepared in SQL dialect 3. A length of 0 tells Firebird the text is
        // zero-terminated.
        fb::Ref<Firebird::IStatement> stmt(att->prepare(&st, tra.get(), 0, sql, 3, 0));
        fb::Ref<Firebird::IMessageMetadata> meta(stmt->getOutputMetadata(&st));
        // The buffer holds one whole output message. Each fetchNext overwrites it with the next
        // row.
        QByteArray buffer(int(meta->getMessageLength(&st)), '\0');
        fb::Ref<Firebird::IResultSet> cursor(stmt->openCursor(&st, tra.get(), nullptr, nullptr, meta.get(), 0));
        // The data offset and the null-indicator offset are those of column 0, the only column
        // selected.
        const unsigned offset = meta->getOffset(&st, 0);
        const unsigned nullOffset = meta->getNullOffset(&st, 0);
        // The loop stops at the first status other than RESULT_OK, which is the end of the cursor.
        while (cursor->fetchNext(&st, buffer.data()) == Firebird::IStatus::RESULT_OK) {
            const char *row = buffer.constData();
            // A nonzero null indicator marks the column NULL, and its data bytes are then
            // meaningless.
            if (*reinterpret_cast<const short *>(row + nullOffset)) {
                rows << QStringLiteral("NULL");
                continue;
            }
            // wartosc is read as a VARCHAR: a two-byte length, then that many bytes. For "+5" the
            // length is 2 and the text starts at offset + 2.
            const quint16 length = *reinterpret_cast<const quint16 *>(row + offset);
            rows << QString::fromLatin1(row + offset + 2, length);
        }
        // The cursor is closed, then the transaction committed, then the attachment detached. Each
        // object depends on the next one, so they must end in this order.
        cursor->close(&st);
        cursor.take();
        tra->commit(&st);
        tra.take();
        att->detach(&st);
        att.take();
    });
    return rows;
}

void setLevelRow(const QString &value)
{
    // QVERIFY in a void helper only returns from the helper. The calling test carries on, but the
    // failure is still recorded.
    QVERIFY(ExecStatement(QLatin1String(Sql::InsertSchemaRights), {value}));
}

} // namespace

// QtTest runs init and cleanup around every slot, so even the parseInteger rows, which need no
// database, get a fresh TestDatabase and responder.
class TestRights : public QObject {
    Q_OBJECT
private slots:
    void parseInteger_data();
    void parseInteger();

    void init();
    void cleanup();
    void rightsAtStart_data();
    void rightsAtStart();
    void unwiredItemStaysDisabled();
    void renameWithoutRightDoesNothing();
    void othersSeeTheLevel_data();
    void othersSeeTheLevel();
    void administratorKeepsTheLevel_data();
    void administratorKeepsTheLevel();
    void newLevelShowsAtTheNextCommit();

private:
    // Adds a row for the user with the given status, the value the rights rule compares against
    // the stored level.
    void addUser(const QString &id, int status);
    // Starts a main window for the user with the nine items enabled first,
    // as their commands' wiring does.
    std::unique_ptr<TForm1> start(const QString &user);
    // Renders each governed item as "name on" or "name off" in Governed order, so a failed
    // QCOMPARE names exactly the items that differ.
    QStringList governedStates(const TForm1 &form) const;

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedResponder> m_dialogs;
    std::unique_ptr<ScopedDialogResponder> m_useDialogs;
    // The channel is held for the whole test because every TForm1 started here keeps a pointer to
    // it.
    std::unique_ptr<messTes::HostChannel> m_channel;
};

// Together the rows fix the accepted syntax. Leading spaces only, with no tab and no trailing
// blank, and at most one sign, placed before any hex prefix. The prefixes are $, x, X, 0x and 0X,
// and only ASCII digits count. The result must fit in qint32; "-$80000000" gives the minimum while
// "$80000000" is out of range.
void TestRights::parseInteger_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("expected"); // invalid: not an integer
    const QVariant none;
    const qint32 max = std::numeric_limits<qint32>::max();
    const qint32 min = std::numeric_limits<qint32>::min();
    QTest::newRow("leading blanks") << " 12" << QVariant(12);
    QTest::newRow("plus") << "+3" << QVariant(3);
    QTest::newRow("minus") << "-1" << QVariant(-1);
    QTest::newRow("leading zeros") << "007" << QVariant(7);
    QTest::newRow("dollar hex") << "$1F" << QVariant(31);
    QTest::newRow("dollar hex, small letters") << "$1f" << QVariant(31);
    QTest::newRow("x hex") << "x10" << QVariant(16);
    QTest::newRow("X hex") << "X10" << QVariant(16);
    QTest::newRow("0x hex") << "0x10" << QVariant(16);
    QTest::newRow("0X hex") << "0X10" << QVariant(16);
    QTest::newRow("signed hex") << "-0x10" << QVariant(-16);
    QTest::newRow("largest") << "2147483647" << QVariant(max);
    QTest::newRow("one past the largest") << "2147483648" << none;
    QTest::newRow("smallest") << "-2147483648" << QVariant(min);
    QTest::newRow("one below the smallest") << "-2147483649" << none;
    QTest::newRow("largest in hex") << "$7FFFFFFF" << QVariant(max);
    QTest::newRow("hex beyond signed") << "$80000000" << none;
    QTest::newRow("smallest in hex") << "-$80000000" << QVariant(min);
    QTest::newRow("far too long") << "99999999999999999999" << none;
    QTest::newRow("trailing blank") << "1 " << none;
    QTest::newRow("empty") << "" << none;
    QTest::newRow("blanks only") << "   " << none;
    QTest::newRow("letters") << "abc" << none;
    QTest::newRow("0x without digits") << "0x" << none;
    QTest::newRow("dollar without digits") << "$" << none;
    QTest::newRow("sign after dollar") << "$-1" << none;
    QTest::newRow("two signs") << "+-1" << none;
    QTest::newRow("blank after sign") << "- 1" << none;
    QTest::newRow("decimal point") << "1.5" << none;
    QTest::newRow("tab is no blank") << "\t1" << none;
    QTest::newRow("hex letter in decimal") << "1F" << none;
    QTest::newRow("other digits") << QString::fromUtf8("１２") << none;
}

void TestRights::parseInteger()
{
    QFETCH(QString, text);
    QFETCH(QVariant, expected);
    // has_value is compared with isValid first, so a missing or unexpected value fails before any
    // numbers are compared.
    const std::optional<qint32> value = Rights::ParseInteger(text);
    QCOMPARE(value.has_value(), expected.isValid());
    if (value)
        QCOMPARE(*value, expected.toInt());
}

void TestRights::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    // ServerName in the host settings is pointed at the fresh database, so FormCreate in this test
    // connects there.
    mojeInstal::OpenHostSettings()->setValue(QLatin1String(ConnectionSettingsKeys::ServerName), m_db->path());
    m_dialogs = std::make_unique<ScriptedResponder>();
    // From here on, the program's dialogs are recorded in m_dialogs->shown() and answered from its
    // script.
    m_useDialogs = std::make_unique<ScopedDialogResponder>(m_dialogs.get());
    // A channel on no bus: these windows' starts reach no host.
    m_channel = std::make_unique<messTes::HostChannel>(QDBusConnection(QStringLiteral("no-bus")));
}

void TestRights::cleanup()
{
    // Everything is torn down in reverse order of creation: the channel first and the database
    // last, after every window that used it is gone.
    m_channel.reset();
    m_useDialogs.reset();
    m_dialogs.reset();
    m_db.reset();
}

void TestRights::addUser(const QString &id, int status)
{
    QVERIFY(ExecStatement(QLatin1String(Sql::InsertUser), {id, status, QStringLiteral("2024-01-01 08:00:00")},
                          QStringLiteral("SIS")));
}

std::unique_ptr<TForm1> TestRights::start(const QString &user)
{
    // Each governed item is switched on before FormCreate. Any item found off afterwards was
    // therefore turned off by the rights rule.
    auto form = std::make_unique<TForm1>(QStringList{"folianto", LaunchCheck::LaunchToken(), user}, m_channel.get());
    for (const char *name : Governed)
        Unit1::MenuItem(*form, QLatin1String(name))->setEnabled(true);
    // If start-up does not reach Running, the dialog texts are logged and nullptr is returned, so
    // the caller's QVERIFY(form) fails with the reason in the log.
    if (form->FormCreate() != TForm1::StartResult::Running) {
        qWarning() << "start-up did not finish:" << m_dialogs->texts();
        return nullptr;
    }
    return form;
}

QStringList TestRights::governedStates(const TForm1 &form) const
{
    QStringList states;
    for (const char *name : Governed)
        states << QLatin1String(name) + (Unit1::MenuItem(form, QLatin1String(name))->isEnabled() ? " on" : " off");
    return states;
}

void TestRights::rightsAtStart_data()
{
    // The rows encode the rule: allowed when status is at most the level. No row, or text that is
    // not a number, counts as level 1. For example, level "2" allows status 2 but not 3, and the
    // signed comparison lets status -5 through at level 0.
    QTest::addColumn<QVariant>("levelRow"); // invalid: no row
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("allowed");
    const QVariant none;
    QTest::newRow("no row, status 1") << none << 1 << true;
    QTest::newRow("no row, status 2") << none << 2 << false;
    QTest::newRow("level 0, status 0") << QVariant("0") << 0 << true;
    QTest::newRow("level 0, status 1") << QVariant("0") << 1 << false;
    QTest::newRow("letters count as 1, status 1") << QVariant("abc") << 1 << true;
    QTest::newRow("letters count as 1, status 2") << QVariant("abc") << 2 << false;
    QTest::newRow("level 2, status 2") << QVariant("2") << 2 << true;
    QTest::newRow("level 2, status 3") << QVariant("2") << 3 << false;
    QTest::newRow("signed: level 0, status -5") << QVariant("0") << -5 << true;
    QTest::newRow("signed: level -1, status 0") << QVariant("-1") << 0 << false;
}

void TestRights::rightsAtStart()
{
    QFETCH(QVariant, levelRow);
    QFETCH(int, status);
    QFETCH(bool, allowed);
    addUser(QStringLiteral("anna"), status);
    if (levelRow.isValid())
        setLevelRow(levelRow.toString());
    auto form = start(QStringLiteral("anna"));
    QVERIFY(form);
    QStringList expected;
    for (const char *name : Governed)
        expected << QLatin1String(name) + (allowed ? " on" : " off");
    QCOMPARE(governedStates(*form), expected);
    // Commands outside the rule keep what their wiring gave them.
    for (const char *name : {"Wstawwszystkiedoschematu1", "Wyczy1", "Uprawnienia1", "Pomoc1", "OProgramie1",
                             "Szukajwtreci1"})
        QVERIFY2(Unit1::MenuItem(*form, QLatin1String(name))->isEnabled(), name);
    // Start-up applies the rule silently, with no dialog in any row.
    QVERIFY(m_dialogs->shown().isEmpty());
}

// The rule only takes away: a menu item no command was wired to stays off.
void TestRights::unwiredItemStaysDisabled()
{
    // Status 0 is allowed under the default level 1. If the rule set item states instead of only
    // clearing them, it would turn Usu1 back on.
    addUser(Admin, 0);
    // The window is built directly rather than through start(), which would enable Usu1 first.
    auto form = std::make_unique<TForm1>(QStringList{"folianto", LaunchCheck::LaunchToken(), Admin}, m_channel.get());
    QAction *item = Unit1::MenuItem(*form, QStringLiteral("Usu1"));
    item->setEnabled(false);
    QCOMPARE(form->FormCreate(), TForm1::StartResult::Running);
    QVERIFY(!item->isEnabled());
}

// The snippet list's double click and Enter start the snippet rename, which
// asks its menu item: without the right nothing is asked and nothing changes.
void TestRights::renameWithoutRightDoesNothing()
{
    // Status 2 with no level row means level 1, so this user lacks the right.
    addUser(QStringLiteral("jkowalski"), 2);
    LibraryRows::insertSnippet("W1DW", QStringLiteral("Przedmiot"), "S1DS", " ",
                               LibraryRows::rtfOf({QStringLiteral("\\'a7 Przedmiot umowy")}));
    LibraryRows::insertSchema("S1DS", QStringLiteral("Umowa sprzedaży"), LibraryRows::schemaContent({"W1DW"}));
    auto form = start(QStringLiteral("jkowalski"));
    QVERIFY(form);
    QVERIFY(!Unit1::MenuItem(*form, QStringLiteral("Zmienazw1"))->isEnabled());
    form->show();
    // Waiting for exposure lets the mouse double click land on a visible viewport.
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));

    SnippetLibrary *library = form->snippets();
    // Choosing schema S1DS fills the snippet list with its one snippet, W1DW.
    library->CBWyc->SelectKey("S1DS");
    library->CBWycSelect();
    SnippetListBox *list = library->LBWyc;
    QCOMPARE(list->count(), 1);
    list->setCurrentRow(0);
    list->setFocus();
    // A double click, then Return, then Enter: all three ways of starting the rename are tried,
    // and none may prompt.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    QTest::keyClick(list, Qt::Key_Return);
    QTest::keyClick(list, Qt::Key_Enter);

    QCOMPARE(m_dialogs->shown().size(), 0);
    // The stored title is read back to show the database is untouched, not just that no dialog
    // appeared.
    const QueryPtr title = OpenQuery(QLatin1String(Sql::SnippetTitle), {QStringLiteral("W1DW")});
    QCOMPARE(title->fieldByName(QStringLiteral("tytul")).asString(), QStringLiteral("Przedmiot"));
}

void TestRights::othersSeeTheLevel_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QVariant>("levelRow");
    QTest::addColumn<QString>("shown");
    QTest::newRow("no row") << "anowak" << QVariant() << "1";
    // The number shown is the parsed value, so the stored "+5" is displayed as "5".
    QTest::newRow("a stored level") << "anowak" << QVariant("+5") << "5";
    QTest::newRow("letters show as 1") << "anowak" << QVariant("abc") << "1";
    QTest::newRow("letter case counts: Devov is no administrator") << "Devov" << QVariant("+5") << "5";
}

// Everyone but the administrator sees the level in the plain message box,
// and nothing is written.
void TestRights::othersSeeTheLevel()
{
    QFETCH(QString, user);
    QFETCH(QVariant, levelRow);
    QFETCH(QString, shown);
    if (levelRow.isValid())
        setLevelRow(levelRow.toString());
    // Called directly, with no window, because the click handler takes the user id itself.
    Rights::Uprawnienia1Click(user);
    QCOMPARE(m_dialogs->shown().size(), 1);
    QCOMPARE(m_dialogs->shown().first().what, ScriptedResponder::What::Plain);
    QCOMPARE(m_dialogs->shown().first().text,
             QStringLiteral("Uprawnienia do zmiany / modyfikacji schematów: ") + shown);
    // Committing the program's transaction makes any write it made visible to the second
    // connection. The row must still be exactly as inserted, or absent.
    QVERIFY(CommitIfActive());
    QCOMPARE(committedLevelRows(m_db->path()),
             levelRow.isValid() ? QStringList{levelRow.toString()} : QStringList());
}

void TestRights::administratorKeepsTheLevel_data()
{
    // Each answer cancels, fails to parse (a trailing blank is refused, as in parseInteger), or
    // equals the stored level 5. None of them may write.
    QTest::addColumn<QVariant>("answer"); // invalid: Cancel
    QTest::newRow("Cancel") << QVariant();
    QTest::newRow("nothing typed") << QVariant("");
    QTest::newRow("letters") << QVariant("pięć");
    QTest::newRow("a number with a trailing blank") << QVariant("7 ");
    QTest::newRow("the same level") << QVariant("5");
    QTest::newRow("the same level in hex") << QVariant("$5");
}

// The stored text "+5" would become "5" if anything were written.
void TestRights::administratorKeepsTheLevel()
{
    QFETCH(QVariant, answer);
    setLevelRow(QStringLiteral("+5"));
    if (answer.isValid())
        m_dialogs->answerText(answer.toString());
    else
        m_dialogs->cancelText();
    Rights::Uprawnienia1Click(Admin);

    QCOMPARE(m_dialogs->shown().size(), 1);
    const ScriptedResponder::Shown &prompt = m_dialogs->shown().first();
    QCOMPARE(prompt.what, ScriptedResponder::What::Prompt);
    QCOMPARE(prompt.title, QStringLiteral("Podaj"));
    // The prompt shows the parsed level, (5), and starts with an empty input value.
    QCOMPARE(prompt.text, QStringLiteral("Uprawnienia do zmiany / modyfikacji schematów (5): "));
    QCOMPARE(prompt.value, QString());
    QVERIFY(CommitIfActive());
    // The exact text "+5" survives, which proves no rewrite happened, even one with the same
    // number.
    QCOMPARE(committedLevelRows(m_db->path()), QStringList{"+5"});
}

// Through the menu of a running window: the new level is committed at once,
// old row out and new row in together, and governs the menus from the next
// start on, the administrator's own too.
void TestRights::newLevelShowsAtTheNextCommit()
{
    // Status 2 at level 2 is allowed, so the first window starts with every governed item on.
    addUser(Admin, 2);
    setLevelRow(QStringLiteral("2"));
    auto form = start(Admin);
    QVERIFY(form);
    // "$1" parses to 1, so the new level is 1.
    m_dialogs->answerText(QStringLiteral("$1"));
    Unit1::MenuItem(*form, QStringLiteral("Uprawnienia1"))->trigger();
    QCOMPARE(m_dialogs->texts(), QStringList{"Uprawnienia do zmiany / modyfikacji schematów (2): "});

    // No CommitIfActive is called before this read: the second connection sees the change, so the
    // command itself committed it. Only one row remains, so the old one was replaced.
    QCOMPARE(committedLevelRows(m_db->path()), QStringList{"1"});
    QCOMPARE(Rights::ReadSchemaRightsLevel(), 1);

    // The running window keeps its items on after the level changes.
    QVERIFY(!governedStates(*form).join(u' ').contains(QLatin1String("off")));
    // The first window is destroyed before the next one starts.
    form.reset();
    auto next = start(Admin);
    QVERIFY(next);
    // At level 1, status 2 is refused, so the administrator's next window has every governed item
    // off.
    QVERIFY(!governedStates(*next).join(u' ').contains(QLatin1String(" on")));
}

int main(int argc, char **argv)
{
    // Private settings: the tests write the host's "serverName".
    QTemporaryDir config;
    // The variable must be set before the application object exists, so that user-scope QSettings
    // on Linux write into the temporary folder.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    FoliantoApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Norvex   Vellumar"));
    InstallDialogFailureReporter();
    TestRights test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_rights.moc"

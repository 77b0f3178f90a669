// The query layer on a real embedded database: the shared transaction's
// life, error texts, parameters, type letters, CP1250 texts, reconnection.

#include "store/FbClient.h"
#include "store/Tables.h"
#include "store/UnitOfWork.h"
#include "store/mojeDB.h"
#include "tests/common/CipherFile.h"
#include "tests/common/TestDatabase.h"

#include "store/ConnectionSettings.h"
#include "store/Cp1250.h"

#include <QTemporaryFile>
#include <QtTest>


namespace {

// Goes through OpenQuery, which reports a failure and throws SilentAbort, so a count comes back
// only for a statement that ran. The read also leaves the shared transaction open, as
// readLeavesTransactionActive relies on.
int countRows(const QString &sql, const QVariantList &values = {})
{
    QueryPtr q = OpenQuery(sql, values);
    return q->recordCount();
}

// The error text the client gives for a statement, taken directly.
QString clientError(const QString &sql)
{
    // Uses a bare Query rather than the layer's helpers, so the text comes straight from
    // StoreError without the "Błąd:\r" prefix that the layer puts in front of its reports.
    Query q;
    q.setSql(sql);
    try {
        q.open();
    } catch (const StoreError &e) {
        return e.text();
    }
    return {};
}

// Kills the layer's attachment from a second one, as an administrator or a
// server restart would.
void killOtherAttachments(const QString &path)
{
    // A second attachment as SYSDBA with the test password, separate from the layer's own.
    const QByteArray dpb = fb::buildDpb({"SYSDBA", TestPassword});
    fb::call([&] {
        fb::Status st;
        const QByteArray name = QFile::encodeName(path);
        fb::Ref<Firebird::IAttachment> att(fb::provider()->attachDatabase(
            &st, name.constData(), unsigned(dpb.size()), reinterpret_cast<const unsigned char *>(dpb.constData())));
        fb::Ref<Firebird::ITransaction> tra(att->startTransaction(&st, 0, nullptr));
        // Deletes every row of the monitoring table except the current connection, which
        // disconnects the layer's attachment from outside.
        const char *sql = "delete from mon$attachments where mon$attachment_id <> current_connection";
        // The 3 is the SQL dialect argument of IAttachment::execute.
        att->execute(&st, tra.get(), 0, sql, 3, nullptr, nullptr, nullptr, nullptr);
        tra->commit(&st);
        tra.take();
        att->detach(&st);
        att.take();
    });
}


// Binds the group id first and the group name second, as the tests pass them.
const QString insertGroup = QString::fromLatin1(Sql::InsertSnippetGroup);

} // namespace

class TestMojeDb : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void parseNamedParameters_data();
    void parseNamedParameters();
    void bindsByPosition();

    void emptySelectGivesNoRecords();
    void readLeavesTransactionActive();
    void execJoinsActiveTransaction();
    void execCommitsItsOwnTransaction();
    void execFailureInOwnTransaction();
    void execFailureInsideActiveTransactionPropagates();
    void runQueryRollsBackOnlyWhatItStarted();
    void openQueryFailureAbortsSilently();
    void noConnectionMessage();
    void lostConnectionIsReconnected();
    void commitOnScopeExitShowsFailure();

    void prepareInsertText_data();
    void prepareInsertText();
    void prepareInsertStoresRecord();

    void polishTextsTravelAsCp1250();
    void characterOutsideCp1250IsRefused();
    void typeLetters();
    void fieldsAndNavigation();
    void fieldText();
    void pointerRestoredOnEveryPath();
    void resolveServerAddress_data();
    void resolveServerAddress();
    void connectFailuresShowNothing();
    void connectFailureReasons_data();
    void connectFailureReasons();
    void unreadableConnectionFileLeavesNoEarlierConnection();
    void cipherFileGivesCredentialsAndDatabase();
    void localPathWithPolishLetters();

private:
    // Created fresh in init for each test function; tests count and read the reported messages in
    // its texts.
    std::unique_ptr<RecordingReporter> m_reporter;
    // A new database for each test function, so rows written by one test never reach the next.
    std::unique_ptr<TestDatabase> m_db;
};

void TestMojeDb::init()
{
    m_reporter = std::make_unique<RecordingReporter>();
    m_db = std::make_unique<TestDatabase>();
    // Stops the test with the database's own error text if it could not be set up.
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
}

void TestMojeDb::cleanup()
{
    // The database goes first, so the reporter is still in place while the database is torn down.
    m_db.reset();
    m_reporter.reset();
}

void TestMojeDb::parseNamedParameters_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    // Each row gives a statement, the same text with each named parameter turned into ?, and the
    // names in order of appearance. A name keeps its case.
    QTest::newRow("in order") << "update T set a=:a, b=:B where gid=:gid"
                              << "update T set a=?, b=? where gid=?" << QStringList{"a", "B", "gid"};
    // Colons inside string literals stay as written, including after a doubled quote inside the
    // literal.
    QTest::newRow("string literal") << "select ':x' from T where a=:a and b='it''s :y'"
                                    << "select ':x' from T where a=? and b='it''s :y'" << QStringList{"a"};
    QTest::newRow("quoted identifier") << "select \"a:b\" from T where c=:c"
                                       << "select \"a:b\" from T where c=?" << QStringList{"c"};
    QTest::newRow("line comment") << "select a -- where :no\nfrom T where b=:b"
                                  << "select a -- where :no\nfrom T where b=?" << QStringList{"b"};
    QTest::newRow("block comment") << "select /* :no */ a from T where b=:b_1"
                                   << "select /* :no */ a from T where b=?" << QStringList{"b_1"};
    // A colon followed by a space is not a parameter and stays in the text.
    QTest::newRow("no name after colon") << "select a from T where b = : and c=:c"
                                         << "select a from T where b = : and c=?" << QStringList{"c"};
    // An unclosed literal runs to the end of the text, so :x inside it is no parameter.
    QTest::newRow("unterminated literal") << "select 'abc :x" << "select 'abc :x" << QStringList{};
    // Names may contain non-ASCII letters.
    QTest::newRow("polish name") << "select a from T where b=:żółw" << "select a from T where b=?"
                                 << QStringList{"żółw"};
}

void TestMojeDb::parseNamedParameters()
{
    QFETCH(QString, sql);
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    const ParsedStatement parsed = ParseNamedParameters(sql);
    QCOMPARE(parsed.text, text);
    QCOMPARE(parsed.names, names);
}

void TestMojeDb::bindsByPosition()
{
    // Two groups, so the query below has a row that tells the binding order apart.
    QVERIFY(ExecStatement(insertGroup, {"G1", "one"}));
    QVERIFY(ExecStatement(insertGroup, {"G2", "two"}));
    // The names say the opposite of the positions: positions win.
    QueryPtr q = OpenQuery("select gid from KD_GRUPYWYC where grupa=:gid and gid<>:grupa", {"two", "G1"});
    // By position the values give grupa='two' and gid<>'G1', which only G2 meets, so exactly one
    // row comes back.
    QCOMPARE(q->recordCount(), 1);
    QCOMPARE(StoredText(q->fieldByName("GID")), QString("G2"));
    // A literal that looks like a parameter is left alone.
    QCOMPARE(countRows("select gid from KD_GRUPYWYC where grupa<>':x' and gid=:g", {"G1"}), 1);
}

void TestMojeDb::emptySelectGivesNoRecords()
{
    // No group matches 'nothing', so the result is empty.
    QueryPtr q = OpenQuery(Sql::SnippetContent, {"nothing"});
    QCOMPARE(q->recordCount(), 0);
    QVERIFY(q->eof());
    // With no current row a field reads as null instead of throwing.
    QVERIFY(q->fieldByName("wycinek").isNull());
    // An empty result is not an error, so nothing is reported.
    QVERIFY(m_reporter->texts.isEmpty());
}

void TestMojeDb::readLeavesTransactionActive()
{
    QVERIFY(!IsTransactionActive());
    countRows(Sql::AllSnippetGroups);
    // The read opened the shared transaction and left it open.
    QVERIFY(IsTransactionActive());
    QVERIFY(CommitIfActive());
    QVERIFY(!IsTransactionActive());
    // CommitIfActive returns true only when there was a transaction to commit, so the second call
    // returns false.
    QVERIFY(!CommitIfActive());
}

// After a read the statement is committed at once, the read with it; inside
// a unit of work it joins the unit and goes or stays with it.
void TestMojeDb::execJoinsActiveTransaction()
{
    // Leaves a read transaction open for the insert below to meet.
    countRows(Sql::AllSnippetGroups);
    QVERIFY(ExecStatement(insertGroup, {"G1", "one"}));
    QVERIFY(!IsTransactionActive());
    {
        // The unit of work starts the shared transaction; statements join it, and only its commit
        // would keep them.
        UnitOfWork work;
        QVERIFY(ExecStatement(insertGroup, {"G2", "two"}));
        QVERIFY(IsTransactionActive()); // joined, not committed
        // The unit's own uncommitted row is visible to reads inside it, so the count is 2.
        QCOMPARE(countRows(Sql::AllSnippetGroups), 2);
    } // left without a commit
    QVERIFY(!IsTransactionActive());
    // Leaving the scope without a commit rolled back G2; only G1, committed earlier, is left.
    QCOMPARE(countRows(Sql::AllSnippetGroups), 1);
    QVERIFY(m_reporter->texts.isEmpty());
}

void TestMojeDb::execCommitsItsOwnTransaction()
{
    QVERIFY(ExecStatement(insertGroup, {"G1", "one"}));
    QVERIFY(!IsTransactionActive());
    // With no transaction active this does nothing and reports nothing.
    RollbackIfActive(); // nothing to roll back
    QCOMPARE(countRows(Sql::AllSnippetGroups), 1);
    // The count reopened a read transaction, which this closes and so returns true.
    QVERIFY(CommitIfActive());
    // The form without values runs a statement without parameters.
    QVERIFY(ExecStatement("delete from KD_GRUPYWYC"));
    QVERIFY(!IsTransactionActive());
    QCOMPARE(countRows(Sql::AllSnippetGroups), 0);
    QVERIFY(m_reporter->texts.isEmpty());
}

void TestMojeDb::execFailureInOwnTransaction()
{
    // The second insert breaks the primary key: reported, rolled back.
    QVERIFY(ExecStatement(insertGroup, {"G1", "one"}));
    // The duplicate G1 fails, and the statement's own transaction is rolled back rather than left
    // open.
    QVERIFY(!ExecStatement(insertGroup, {"G1", "again"}));
    QVERIFY(!IsTransactionActive());
    QCOMPARE(m_reporter->texts.size(), 1);
    // A report starts with the prefix and a carriage return, followed by the client's message.
    QVERIFY(m_reporter->texts[0].startsWith(QStringLiteral("Błąd:\r")));
    QVERIFY2(m_reporter->texts[0].contains("PRIMARY"), qPrintable(m_reporter->texts[0]));

    m_reporter->texts.clear();
    const QString bad = "update NO_SUCH_TABLE set a=1";
    QVERIFY(!ExecStatement(bad));
    // The report is exactly the prefix followed by the client's own text for the same statement.
    QCOMPARE(m_reporter->texts, QStringList{QStringLiteral("Błąd:\r") + clientError(bad)});
    // Opening the statement in clientError may have started a transaction, so it is ended here to
    // leave no state behind.
    RollbackIfActive();
}

// One contract wherever it runs: a failure is reported and returns false,
// and the unit it joined stores nothing of its work.
void TestMojeDb::execFailureInsideActiveTransactionPropagates()
{
    QVERIFY(ExecStatement(insertGroup, {"G1", "one"}));
    countRows(Sql::AllSnippetGroups);
    QVERIFY(!ExecStatement(insertGroup, {"G1", "again"}));
    QCOMPARE(m_reporter->texts.size(), 1);
    // The failure leaves no transaction active, although the read before it had one open.
    QVERIFY(!IsTransactionActive());

    m_reporter->texts.clear();
    {
        UnitOfWork work;
        // Joins the unit and is not yet committed.
        QVERIFY(ExecStatement(insertGroup, {"G2", "two"}));
        QVERIFY(!ExecStatement(insertGroup, {"G1", "again"}));
        // The failing insert inside the unit makes commit throw SilentAbort instead of storing G2.
        QVERIFY_THROWS_EXCEPTION(SilentAbort, work.commit()); // already reported
    }
    // Still a single report: the abort from commit adds none.
    QCOMPARE(m_reporter->texts.size(), 1);
    QVERIFY(!IsTransactionActive());
    // Only G1, inserted before the unit, is stored; G2 from the unit is gone.
    QCOMPARE(countRows(Sql::AllSnippetGroups), 1);
}

void TestMojeDb::runQueryRollsBackOnlyWhatItStarted()
{
    // Started by the caller's unit of work: a failing select leaves it and
    // its work.
    QueryPtr q = NewQuery();
    {
        UnitOfWork work;
        QVERIFY(ExecStatement(insertGroup, {"G1", "one"}));
        // The unknown column fails; RunQuery returns false and leaves q closed.
        QVERIFY(!RunQuery(*q, "select nope from KD_GRUPYWYC"));
        QVERIFY(!q->isOpen());
        // The unit's transaction survives the failure, so the unit's uncommitted G1 is still
        // counted.
        QVERIFY(IsTransactionActive());
        QCOMPARE(countRows(Sql::AllSnippetGroups), 1);
    }

    // Started by the failing call itself: rolled back.
    QVERIFY(!RunQuery(*q, "select nope from KD_GRUPYWYC"));
    QVERIFY(!IsTransactionActive());
    // One report from each failing RunQuery; the second matches the client's text exactly.
    QCOMPARE(m_reporter->texts.size(), 2);
    QCOMPARE(m_reporter->texts[1], QStringLiteral("Błąd:\r") + clientError("select nope from KD_GRUPYWYC"));
    RollbackIfActive();

    // One query object serves a loop of reads.
    QVERIFY(RunQuery(*q, Sql::AllSnippetGroups));
    // After an earlier failure and a success, q takes a third statement; the schema groups of a
    // new database are empty.
    QVERIFY(RunQuery(*q, Sql::AllSchemaGroups));
    QCOMPARE(q->recordCount(), 0);
}

void TestMojeDb::openQueryFailureAbortsSilently()
{
    // OpenQuery reports the failure first and then throws SilentAbort, so callers unwind without
    // showing a second message.
    QVERIFY_THROWS_EXCEPTION(SilentAbort, OpenQuery("select * from NO_SUCH_TABLE"));
    QCOMPARE(m_reporter->texts.size(), 1);
    QVERIFY(m_reporter->texts[0].startsWith(QStringLiteral("Błąd:\r")));
    QVERIFY(m_reporter->texts[0].contains("NO_SUCH_TABLE"));
    // The transaction the failing open started is rolled back too.
    QVERIFY(!IsTransactionActive());
}

void TestMojeDb::noConnectionMessage()
{
    const QString missing = m_db->folder() + "/missing.fdb";
    // A failed connect shows nothing itself; it only keeps the reason.
    QVERIFY(!ConnectDatabase(missing, TestParameterText()));
    QVERIFY(m_reporter->texts.isEmpty());
    QueryPtr q = NewQuery();
    QVERIFY(!RunQuery(*q, Sql::AllSnippetGroups));
    // The statement fails for lack of a connection and reports once.
    QCOMPARE(m_reporter->texts.size(), 1); // only the connection message
    const QString prefix = QStringLiteral("Brak połączenia z bazą. \r");
    QVERIFY(m_reporter->texts[0].startsWith(prefix));
    // The no-connection prefix is followed by more text, not shown alone.
    QVERIFY(m_reporter->texts[0].size() > prefix.size());
    // ExecStatement fails the same way and adds its own report with the same prefix.
    QVERIFY(!ExecStatement(insertGroup, {"G1", "one"}));
    QCOMPARE(m_reporter->texts.size(), 2);
    QVERIFY(m_reporter->texts[1].startsWith(prefix));
}

void TestMojeDb::lostConnectionIsReconnected()
{
    QVERIFY(ExecStatement(insertGroup, {"G1", "one"}));
    // Killed while no transaction is open: the next statement reconnects.
    killOtherAttachments(m_db->path());
    // The count succeeds on a new attachment with no report.
    QCOMPARE(countRows(Sql::AllSnippetGroups), 1);
    QVERIFY(m_reporter->texts.isEmpty());

    // Killed while a read holds the transaction open: that statement fails
    // and is reported, the next one works on a new connection.
    QVERIFY(IsTransactionActive());
    killOtherAttachments(m_db->path());
    QueryPtr q = NewQuery();
    QVERIFY(!RunQuery(*q, Sql::AllSnippetGroups));
    QCOMPARE(m_reporter->texts.size(), 1);
    // The failure drops the dead transaction, so the insert below starts on a new connection.
    QVERIFY(!IsTransactionActive());
    QVERIFY(ExecStatement(insertGroup, {"G2", "two"}));
    QCOMPARE(countRows(Sql::AllSnippetGroups), 2);
}

void TestMojeDb::commitOnScopeExitShowsFailure()
{
    // A read leaves the transaction open; the guard commits it at the end.
    {
        CommitOnScopeExit commit;
        QCOMPARE(countRows(Sql::AllSnippetGroups), 0);
        QVERIFY(IsTransactionActive());
    }
    QVERIFY(!IsTransactionActive());
    QVERIFY(m_reporter->texts.isEmpty());

    // When the commit itself fails, the failure is shown and nothing is
    // thrown out of the destructor (which would end the program).
    QCOMPARE(countRows(Sql::AllSnippetGroups), 0);
    // Kills the attachment under the open transaction, so the guard's commit fails.
    killOtherAttachments(m_db->path());
    bool thrown = false;
    try {
        // The guard is created and destroyed in this one statement, so its destructor runs inside
        // the try.
        CommitOnScopeExit commit;
    } catch (...) {
        thrown = true;
    }
    QVERIFY(!thrown);
    // The failed commit is reported once, with the error prefix.
    QCOMPARE(m_reporter->texts.size(), 1);
    QVERIFY(m_reporter->texts.first().startsWith(QStringLiteral("Błąd:\r")));
    // The layer recovers: the insert works on a new connection and the count sees it.
    QVERIFY(ExecStatement(insertGroup, {"G1", "one"}));
    QCOMPARE(countRows(Sql::AllSnippetGroups), 1);
}

void TestMojeDb::prepareInsertText_data()
{
    QTest::addColumn<QString>("ddl");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("expected");
    // Columns appear in definition order, each with a space before it, and the named values follow
    // without spaces.
    QTest::newRow("one column") << "create table T (X integer)" << "T" << "insert into T ( X) values (:X)";
    QTest::newRow("five columns") << "create table T5 (A varchar(10), B integer, C blob, D double precision, E date)"
                                  << "T5" << "insert into T5 ( A, B, C, D, E) values (:A,:B,:C,:D,:E)";
    // An empty DDL uses the snippets table that the test database already has.
    QTest::newRow("snippets") << "" << "KD_WYCINKI"
                              << "insert into KD_WYCINKI ( GID, TYTUL, GIDS, GIDG, WYCINEK) values "
                                 "(:GID,:TYTUL,:GIDS,:GIDG,:WYCINEK)";
}

void TestMojeDb::prepareInsertText()
{
    QFETCH(QString, ddl);
    QFETCH(QString, table);
    QFETCH(QString, expected);
    if (!ddl.isEmpty())
        QVERIFY(ExecStatement(ddl));
    QueryPtr q = PrepareInsert(table);
    QCOMPARE(q->sql(), expected);
    // Reading the column descriptions opened the shared transaction and left it open; the insert
    // itself has not run.
    QVERIFY(IsTransactionActive()); // describing the columns opened it
    QVERIFY(!q->isOpen());
}

void TestMojeDb::prepareInsertStoresRecord()
{
    // Starts with no transaction, so the insert and the commit below are the only work in it.
    CommitIfActive();
    QueryPtr q = PrepareInsert(Sql::SnippetsTable);
    // Parameters are found by name in any case.
    QCOMPARE(q->param("tytul").type(), ParamType::Text);
    // TYTUL has width 80.
    QCOMPARE(q->param("TYTUL").size(), 80);
    QCOMPARE(q->param("WYCINEK").type(), ParamType::Blob);
    // Text is checked against CP1250 when it is set; ł has a byte there.
    q->param("TYTUL").setValue(QStringLiteral("Tytuł"));
    q->param("GID").setValue("K1DW");
    q->param("GIDS").setValue("S1DS");
    q->param("GIDG").setValue(" ");
    q->param("WYCINEK").setValue(QByteArray("raw"));
    // Runs in the transaction PrepareInsert opened; CommitIfActive then stores the row and returns
    // true.
    q->execute();
    QVERIFY(CommitIfActive());
    QueryPtr r = OpenQuery("select * from KD_WYCINKI");
    QCOMPARE(r->recordCount(), 1);
    QCOMPARE(StoredText(r->fieldByName("tytul")), QStringLiteral("Tytuł"));
    // The single space is compared as ReadBackAs gives it, not as the literal " ".
    QCOMPARE(StoredBytes(r->fieldByName("gidg")), ReadBackAs(" "));
    QCOMPARE(r->fieldByName("wycinek").bytes(), QByteArray("raw"));
    // An unknown table reaches the caller as an error.
    QVERIFY_THROWS_EXCEPTION(StoreError, PrepareInsert("NO_SUCH_TABLE"));
    // An unknown parameter name throws instead of giving a parameter to set.
    QVERIFY_THROWS_EXCEPTION(StoreError, q->param("NOPE"));
}

void TestMojeDb::polishTextsTravelAsCp1250()
{
    const QString title = QStringLiteral("§ ąćęłńóśźż ĄĆĘŁŃÓŚŹŻ €");
    // The same text as characters and as the CP1250 bytes the layer must send, pair for pair as in
    // the CP1250 test.
    const QByteArray cp1250("\xA7 \xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF \xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF \x80");
    QVERIFY(ExecStatement(insertGroup, {"G1", title}));
    // The octets cast reads the stored bytes with no character set conversion, and the trim
    // removes the trailing padding, so raw is exactly what was written.
    QueryPtr q = OpenQuery("select grupa, cast(trim(trailing from grupa) as varchar(80) character set octets) "
                           "as raw from KD_GRUPYWYC where gid=:gid",
                           {"G1"});
    QCOMPARE(StoredText(q->fieldByName("grupa")), title);
    QCOMPARE(StoredBytes(q->fieldByName("raw")), cp1250);
    // Searching by a Polish text finds it, and the database upper-cases it.
    QCOMPARE(countRows(Sql::SnippetGroupByName, {title}), 1);
    // The pattern is upper case while the stored text has the small letters first, so it matches
    // only if upper() in the database turns both runs into capitals.
    QCOMPARE(countRows("select gid from KD_GRUPYWYC where upper(grupa) like :p", {"%ĄĆĘŁŃÓŚŹŻ%ĄĆĘŁŃÓŚŹŻ%"}), 1);
}

void TestMojeDb::characterOutsideCp1250IsRefused()
{
    // The snowman has no CP1250 byte, so the statement is refused and reported before anything
    // reaches the table.
    QVERIFY(!ExecStatement(insertGroup, {"G1", QStringLiteral("bałwan ☃")}));
    QCOMPARE(m_reporter->texts.size(), 1);
    // The report names the character.
    QVERIFY2(m_reporter->texts[0].contains(QStringLiteral("☃")), qPrintable(m_reporter->texts[0]));
    QVERIFY(!IsTransactionActive());
    QCOMPARE(countRows(Sql::AllSnippetGroups), 0);
    // Also when the value comes by name.
    QueryPtr q = PrepareInsert("KD_GRUPYWYC");
    // setValue throws at once, before any execute.
    QVERIFY_THROWS_EXCEPTION(StoreError, q->param("GRUPA").setValue(QStringLiteral("日本")));
}

void TestMojeDb::typeLetters()
{
    // One column of each kind the type letters fill: WIN1250 text, integer, double, binary blob
    // and WIN1250 text blob.
    QVERIFY(ExecStatement("create table LT (S varchar(20) character set WIN1250, I integer, "
                          "F double precision, BL blob sub_type 0, MM blob sub_type 1 character set WIN1250)"));
    QTemporaryFile file;
    QVERIFY(file.open());
    file.write("file content");
    file.close();
    const QString insert = "insert into LT (S, I, F, BL, MM) values (:s, :i, :f, :bl, :mm)";
    // The rows sort as a, b, c, d. The reads below show that B and M store the value as given. The
    // lower-case b, f, m and t store values that start with the same two bytes, and x binds
    // nothing.
    QVERIFY(ExecStatement(insert, {"a", "42", "2.5", QByteArray("raw"), "memo"}, "AIFBM"));
    QVERIFY(ExecStatement(insert, {"b", 7, 1, "text", ""}, "SIFbT"));
    // For f the value given is the temporary file's name.
    QVERIFY(ExecStatement(insert, {"c", QVariant(), QVariant(), file.fileName(), "x"}, "SIFfx"));
    QVERIFY(ExecStatement(insert, {"d", QVariant(), QVariant(), "", "zz"}, "SIFmt"));
    QVERIFY(m_reporter->texts.isEmpty());

    QueryPtr q = OpenQuery("select * from LT order by S");
    QCOMPARE(q->recordCount(), 4);
    // The integer bound from the text "42" reads back as qint64.
    QCOMPARE(q->fieldByName("I").value(), QVariant(qint64(42)));
    QCOMPARE(q->fieldByName("F").value().toDouble(), 2.5);
    QCOMPARE(q->fieldByName("BL").bytes(), QByteArray("raw"));
    QCOMPARE(StoredText(q->fieldByName("MM")), QString("memo"));
    q->next();
    QCOMPARE(q->fieldByName("BL").bytes().left(2), QByteArray("\x78\x01"));
    QVERIFY(q->fieldByName("MM").isNull()); // empty text binds nothing
    q->next();
    QVERIFY(q->fieldByName("I").isNull());
    QCOMPARE(q->fieldByName("BL").bytes().left(2), QByteArray("\x78\x01"));
    QVERIFY(q->fieldByName("MM").isNull()); // unknown letter binds nothing
    q->next();
    QVERIFY(q->fieldByName("BL").isNull()); // compressed empty text is NULL
    QCOMPARE(q->fieldByName("MM").bytes().left(2), QByteArray("\x78\x01"));

    // Not an integer, and more values than parameters: refused and reported.
    QVERIFY(CommitIfActive());
    QVERIFY(!ExecStatement(insert, {"e", "zwei"}, "SI"));
    QVERIFY(!ExecStatement("delete from LT where S=:s", {"a", "b"}));
    // Each refused statement adds one report, and neither throws.
    QCOMPARE(m_reporter->texts.size(), 2);
    QVERIFY(m_reporter->texts[0].startsWith(QStringLiteral("Błąd:\r")));
}

void TestMojeDb::fieldsAndNavigation()
{
    for (const char *g : {"G1", "G2", "G3"})
        QVERIFY(ExecStatement(insertGroup, {g, QString("name ") + g}));
    QueryPtr q = OpenQuery("select gid, grupa from KD_GRUPYWYC order by gid");
    QCOMPARE(q->recordCount(), 3);
    QCOMPARE(q->columns().size(), 2);
    // Column names come back upper case, and GRUPA has width 80 and the text class.
    QCOMPARE(q->columns()[1].name, QString("GRUPA"));
    QCOMPARE(q->columns()[1].size, 80);
    QCOMPARE(q->columns()[1].typeClass, FieldTypeClass::Text);
    QStringList seen;
    // first() moves back to the start; eof() turns true once next() passes the last row.
    for (q->first(); !q->eof(); q->next())
        seen << StoredText(q->fieldByName("Gid"));
    QCOMPARE(seen, (QStringList{"G1", "G2", "G3"}));
    q->last();
    // field(1) counts from zero, so it is grupa.
    QCOMPARE(StoredText(q->field(1)), QString("name G3"));
    // An unknown field name throws.
    QVERIFY_THROWS_EXCEPTION(StoreError, q->fieldByName("nope"));
}

void TestMojeDb::fieldText()
{
    // Trailing spaces, a null status and a timestamp given as text.
    QVERIFY(ExecStatement("insert into uzytkownicy (gidp, status, datainit) values (:a, :b, :c)",
                          {"ab  ", QVariant(), "2024-03-05 07:08:09"}));
    QVERIFY(ExecStatement("insert into uzytkownicy (gidp, status) values (:a, :b)", {"  ab", -12}, "SI"));
    // nulls last puts the row with a date first.
    QueryPtr q = OpenQuery("select * from uzytkownicy order by datainit nulls last");
    // Trailing spaces are dropped, while the leading ones in the second row are kept.
    QCOMPARE(FieldText(q->fieldByName("gidp")), QString("ab"));
    // A null integer reads as "0".
    QCOMPARE(FieldText(q->fieldByName("status")), QString("0"));
    QCOMPARE(FieldText(q->fieldByName("datainit")), QString("2024-03-05 07:08:09"));
    q->next();
    QCOMPARE(FieldText(q->fieldByName("gidp")), QString("  ab"));
    QCOMPARE(FieldText(q->fieldByName("status")), QString("-12"));
    QueryPtr r = OpenQuery("select grupa from KD_GRUPYWYC");
    // A field of an empty result gives a null string.
    QCOMPARE(FieldText(r->fieldByName("grupa")), QString()); // no row: null
}

void TestMojeDb::pointerRestoredOnEveryPath()
{
    QList<PointerShape> shapes;
    // Records each pointer shape the layer sets, in order.
    setPointerHook([&](PointerShape s) { shapes << s; });
    QueryPtr q = NewQuery();
    QVERIFY(RunQuery(*q, Sql::AllSnippetGroups));
    // A successful read shows the wait shape and then the default.
    QCOMPARE(shapes, (QList<PointerShape>{PointerShape::SQLWait, PointerShape::Default}));
    shapes.clear();
    QVERIFY(!RunQuery(*q, "select nope from nowhere"));
    // A failing read also ends on the default shape.
    QCOMPARE(shapes.last(), PointerShape::Default);
    // The insert's result does not matter here, only the pointer state after it; || true keeps the
    // check from failing.
    QVERIFY(ExecStatement(insertGroup, {"G1", "x"}) || true);
    QVERIFY_THROWS_EXCEPTION(StoreError, PrepareInsert("NOWHERE"));
    // After the throwing PrepareInsert the pointer is back to default too.
    QCOMPARE(CurrentPointer(), PointerShape::Default);
    QVERIFY(!ConnectDatabase(m_db->folder() + "/missing.fdb", TestParameterText()));
    QCOMPARE(shapes.last(), PointerShape::Default);
    QVERIFY(!RunQuery(*q, Sql::AllSnippetGroups)); // no connection
    QCOMPARE(shapes.last(), PointerShape::Default);
    // Unhooks the lambda, which captures the local list by reference.
    setPointerHook({});
}

void TestMojeDb::resolveServerAddress_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    // The empty name is replaced in the test slot with the real database file, which resolves to
    // the loopback address.
    QTest::newRow("local file") << QString() << "127.0.0.1";
    QTest::newRow("host and path") << "localhost:/srv/db.fdb" << "127.0.0.1";
    QTest::newRow("host, port and path") << "localhost/3051:/srv/db.fdb" << "127.0.0.1";
    QTest::newRow("address") << "127.0.0.1:/srv/db.fdb" << "127.0.0.1";
    QTest::newRow("IPv6 address and port") << "[::1]/3051:/srv/db.fdb" << "::1";
    QTest::newRow("IPv6 address") << "[::1]:/srv/db.fdb" << "::1";
    QTest::newRow("inet URL with port") << "inet://localhost:3051/db" << "127.0.0.1";
    QTest::newRow("inet URL without host") << "inet:///srv/db.fdb" << "127.0.0.1";
    QTest::newRow("inet4 URL") << "inet4://127.0.0.1/db" << "127.0.0.1";
    QTest::newRow("inet6 URL") << "inet6://[::1]:3051/db" << "::1";
    // An IPv4 address asked over inet6 gives no address.
    QTest::newRow("an IPv4 address asked over IPv6") << "inet6://127.0.0.1/db" << "";
    QTest::newRow("unknown host") << "no-such-host.invalid:/srv/db.fdb" << "";
    QTest::newRow("unknown host in a URL") << "inet://no-such-host.invalid/db" << "";
    // A colon with nothing after it names no server, so no address is given.
    QTest::newRow("nothing after the colon: a local name") << "localhost:" << "";
    QTest::newRow("missing local file") << "/nowhere/db.fdb" << "";
    QTest::newRow("empty") << "" << "";
}

void TestMojeDb::resolveServerAddress()
{
    QFETCH(QString, name);
    QFETCH(QString, address);
    if (QByteArray(QTest::currentDataTag()) == "local file")
        name = m_db->path();
    QCOMPARE(ResolveServerAddress(name), address);
}

void TestMojeDb::connectFailuresShowNothing()
{
    // None of these failed connects reports anything, and afterwards no connection string remains.
    QVERIFY(!ConnectDatabase(m_db->folder() + "/missing.fdb", TestParameterText()));
    QVERIFY(!ConnectDatabase("no-such-host.invalid:/x.fdb", TestParameterText()));
    QVERIFY(!ConnectDatabase("", TestParameterText()));
    QVERIFY(m_reporter->texts.isEmpty());
    QCOMPARE(ConnectionString(), QString());
    // A cipher file that cannot be read is an error of its own, not a failed login.
    QVERIFY_THROWS_EXCEPTION(StoreError, ConnectDatabase(m_db->folder() + "/none.cip", {}));
    // A later good connect sets the string to the database path.
    QVERIFY(ConnectDatabase(m_db->path(), TestParameterText()));
    QCOMPARE(ConnectionString(), m_db->path());
}

void TestMojeDb::connectFailureReasons_data()
{
    QTest::addColumn<QString>("file");     // in the test's folder; "" for an empty name
    QTest::addColumn<QByteArray>("content"); // written first unless null
    QTest::addColumn<QString>("reason");
    QTest::newRow("no such file") << "missing.fdb" << QByteArray() << "nie ma takiego pliku bazy danych";
    // A file full of text that is not a database.
    QTest::newRow("not a database") << "text.fdb" << QByteArray(20000, 'x')
                                    << "plik nie jest bazą danych albo jest uszkodzony";
    // QByteArray("") is empty but not null, so an empty file is written, unlike the null content
    // of the missing and nameless rows.
    QTest::newRow("empty file") << "empty.fdb" << QByteArray("") << "plik nie jest bazą danych albo jest uszkodzony";
    QTest::newRow("no name") << "" << QByteArray() << "nie wskazano bazy danych";
}

void TestMojeDb::connectFailureReasons()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    // An empty tag gives a null name, not the folder with a slash.
    const QString name = file.isEmpty() ? QString() : m_db->folder() + u'/' + file;
    if (!content.isNull()) {
        // f closes when it leaves this block, before the connect.
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QVERIFY(!ConnectDatabase(name, TestParameterText()));
    QCOMPARE(LastConnectionFailure().database, name);
    // The kept reason is the same Polish phrase a statement later shows.
    QCOMPARE(LastConnectionFailure().reason, reason);
    QVERIFY(m_reporter->texts.isEmpty());
    // A statement then says why in the same words.
    QueryPtr q = NewQuery();
    QVERIFY(!RunQuery(*q, Sql::AllSnippetGroups));
    QCOMPARE(m_reporter->texts.size(), 1);
    QVERIFY2(m_reporter->texts[0].contains(reason, Qt::CaseInsensitive), qPrintable(m_reporter->texts[0]));
}

// Reading a connection file fails after an earlier connection: nothing of
// that connection may be used again, or the program would go on working
// on a database nobody chose.
void TestMojeDb::unreadableConnectionFileLeavesNoEarlierConnection()
{
    QVERIFY(ExecStatement(insertGroup, {"G1", "one"}));
    QVERIFY_THROWS_EXCEPTION(StoreError, ConnectDatabase(m_db->folder() + "/none.cip", {}));
    QueryPtr q = NewQuery();
    QVERIFY(!RunQuery(*q, Sql::AllSnippetGroups));
    QCOMPARE(m_reporter->texts.size(), 1);
    // The report is the no-connection message, not a result from the old database.
    QVERIFY(m_reporter->texts[0].startsWith(QStringLiteral("Brak połączenia z bazą. \r")));
}

void TestMojeDb::cipherFileGivesCredentialsAndDatabase()
{
    QVERIFY(ExecStatement(insertGroup, {"G1", "one"}));
    const QString cip = m_db->folder() + "/polaczenie.Cip";
    QFile f(cip);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Keys in mixed case and lines ending in CRLF or LF alone: the file is read with either.
    f.write(EncipherConnectionText("UserName=SYSDBA\r\npassword=" + QByteArray(TestPassword) + "\nALIAS=" + QFile::encodeName(m_db->path()),
                     CipherPassPhrase()));
    f.close();
    // The parameter text is not used for a cipher file.
    QVERIFY(ConnectDatabase(cip, "user_name=nobody"));
    // The connection string is the cipher file's path, not the database it points to.
    QCOMPARE(ConnectionString(), cip);
    // A count of 1 shows the alias reached the database that holds G1.
    QCOMPARE(countRows(Sql::AllSnippetGroups), 1);
    QVERIFY(m_reporter->texts.isEmpty());
}

// The reachability check must look for the file under its real name, not
// under its bytes read back as CP1250.
void TestMojeDb::localPathWithPolishLetters()
{
    QVERIFY(ExecStatement(insertGroup, {"G1", "one"}));
    // Closed before the rename, so the file is not held open.
    CloseDatabase();
    const QString path = m_db->folder() + QStringLiteral("/baza łódź.fdb");
    QVERIFY(QFile::rename(m_db->path(), path));

    // A direct path with Polish letters.
    QVERIFY(ConnectDatabase(path, TestParameterText()));
    QCOMPARE(countRows(Sql::AllSnippetGroups), 1);

    const QString cip = m_db->folder() + "/polaczenie.cip";
    QFile f(cip);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The alias in the file system's own encoding.
    f.write(EncipherConnectionText("UserName=SYSDBA\r\nPassword=" + QByteArray(TestPassword) + "\r\nAlias=" + QFile::encodeName(path),
                     CipherPassPhrase()));
    f.close();
    QVERIFY(ConnectDatabase(cip, {}));
    QCOMPARE(countRows(Sql::AllSnippetGroups), 1);

    // The host writes the alias in CP1250.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The same alias in CP1250; it must reach the renamed file too.
    f.write(EncipherConnectionText("UserName=SYSDBA\r\nPassword=" + QByteArray(TestPassword) + "\r\nAlias=" + toCp1250(path),
                     CipherPassPhrase()));
    f.close();
    // Makes sure the two encodings differ for this path; otherwise this case would repeat the
    // previous one.
    QVERIFY(toCp1250(path) != QFile::encodeName(path));
    QVERIFY(ConnectDatabase(cip, {}));
    QCOMPARE(countRows(Sql::AllSnippetGroups), 1);
    QVERIFY(m_reporter->texts.isEmpty());
}

QTEST_GUILESS_MAIN(TestMojeDb)
#include "tst_mojedb.moc"

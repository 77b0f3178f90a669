// The tables and the statement catalogue: every statement runs against the
// tables as defined, and the statements that take a user's text match it
// literally.

#include "store/Blob.h"
#include "store/Tables.h"
#include "store/mojeDB.h"
#include "tests/common/TestDatabase.h"

#include <QtTest>

class TestTables : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void tablesAndWidths_data();
    void tablesAndWidths();
    void selects_data();
    void selects();
    void changes_data();
    void changes();
    void titleSearchMatchesLiterally_data();
    void titleSearchMatchesLiterally();
    void groupFilterAndRights();

private:
    std::unique_ptr<RecordingReporter> m_reporter;
    std::unique_ptr<TestDatabase> m_db;
};

void TestTables::init()
{
    m_reporter = std::make_unique<RecordingReporter>();
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
}

void TestTables::cleanup()
{
    QVERIFY2(m_reporter->texts.isEmpty(), qPrintable(m_reporter->texts.join('\n')));
    m_db.reset();
    m_reporter.reset();
}

void TestTables::tablesAndWidths_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("minimum");
    QTest::newRow("snippet key") << "KD_WYCINKI" << "GID" << 34;
    QTest::newRow("snippet title") << "KD_WYCINKI" << "TYTUL" << 80;
    QTest::newRow("snippet schema") << "KD_WYCINKI" << "GIDS" << 34;
    QTest::newRow("snippet group") << "KD_WYCINKI" << "GIDG" << 32;
    QTest::newRow("snippet content") << "KD_WYCINKI" << "WYCINEK" << 0;
    QTest::newRow("schema key") << "KD_SCHEMATY" << "GID" << 34;
    QTest::newRow("schema title") << "KD_SCHEMATY" << "TYTUL" << 80;
    QTest::newRow("schema author") << "KD_SCHEMATY" << "GIDA" << 1;
    QTest::newRow("schema group") << "KD_SCHEMATY" << "GIDG" << 32;
    QTest::newRow("schema content") << "KD_SCHEMATY" << "SCHEMAT" << 0;
    QTest::newRow("snippet group key") << "KD_GRUPYWYC" << "GID" << 32;
    QTest::newRow("snippet group name") << "KD_GRUPYWYC" << "GRUPA" << 80;
    QTest::newRow("schema group key") << "KD_GRUPYSCHEM" << "GID" << 32;
    QTest::newRow("schema group name") << "KD_GRUPYSCHEM" << "GRUPA" << 80;
    QTest::newRow("user") << "uzytkownicy" << "GIDP" << 1;
    QTest::newRow("status") << "uzytkownicy" << "STATUS" << 0;
    QTest::newRow("user since") << "uzytkownicy" << "DATAINIT" << 0;
    QTest::newRow("setting key") << "ini" << "KLUCZ" << 13;
    QTest::newRow("setting value") << "ini" << "WARTOSC" << 1;
    QTest::newRow("file name") << "podprogramy" << "NAZWA" << 12;
    QTest::newRow("file content") << "podprogramy" << "PODPROGRAM" << 0;
}

void TestTables::tablesAndWidths()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(int, minimum);
    QueryPtr q = OpenQuery("select * from " + table + " where 1 is null");
    const int i = q->columnIndex(column);
    QVERIFY2(i >= 0, qPrintable(column));
    QVERIFY(q->columns()[i].size >= minimum);
    if (q->columns()[i].typeClass == FieldTypeClass::Text)
        QCOMPARE(q->columns()[i].charSet, 51u); // WIN1250
    if (q->columns()[i].sqlType == 520)
        QCOMPARE(q->columns()[i].subType, 0); // binary blob
}

void TestTables::selects_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("values");
    QTest::newRow("list by schema") << Sql::SnippetsOfList(false) << QVariantList{"S1DS"};
    QTest::newRow("list by group") << Sql::SnippetsOfList(true) << QVariantList{"G1"};
    for (const char *s : {Sql::SnippetContent, Sql::SnippetTitle, Sql::SnippetSchema, Sql::SchemaContent,
                          Sql::SchemaGroup})
        QTest::newRow(s) << QString(s) << QVariantList{"K1DW"};
    QTest::newRow("search") << QString(Sql::SnippetTitleSearch) << QVariantList{Sql::TitleSearchPattern("x")};
    QTest::newRow("in group") << QString(Sql::SnippetInGroup) << QVariantList{"G1", "K1DW"};
    for (const char *s : {Sql::AllSchemas, Sql::AllSnippetGroups,
                          Sql::AllSchemaGroups, Sql::SchemaRights, Sql::SnippetCatalog})
        QTest::newRow(s) << QString(s) << QVariantList{};
    QTest::newRow("schemas of group") << QString(Sql::SchemaTitlesOfGroup) << QVariantList{"G1"};
    QTest::newRow("group by name") << QString(Sql::SnippetGroupByName) << QVariantList{"a"};
    QTest::newRow("schema group by name") << QString(Sql::SchemaGroupByName) << QVariantList{"a"};
    QTest::newRow("user status") << QString(Sql::UserStatus) << QVariantList{"U1"};
    QTest::newRow("stored file") << QString(Sql::StoredFile) << QVariantList{"FOLIANTO.PDF"};
}

void TestTables::selects()
{
    QFETCH(QString, sql);
    QFETCH(QVariantList, values);
    QueryPtr q = OpenQuery(sql, values);
    QCOMPARE(q->recordCount(), 0);
    QCOMPARE(q->paramCount(), values.size());
}

void TestTables::changes_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QString>("letters");
    const QVariantList key{"K1DW"};
    QTest::newRow("snippet content") << QString(Sql::UpdateSnippetContent) << QVariantList{"{\\rtf1}", "K1DW"}
                                     << QStringLiteral("bS");
    QTest::newRow("schema content") << QString(Sql::UpdateSchemaContent) << QVariantList{"U1", "K1DW\r\n", "S1DS"}
                                    << QStringLiteral("SmS");
    for (const char *s : {Sql::DetachSnippet, Sql::DetachSnippetGroupMembers, Sql::DeleteSnippet,
                          Sql::DeleteSnippetsOfList, Sql::DeleteSnippetsOfSchema, Sql::DetachSchema,
                          Sql::DetachSchemaGroupMembers, Sql::DeleteSchema, Sql::DeleteSnippetGroup,
                          Sql::DeleteSchemaGroup})
        QTest::newRow(s) << QString(s) << key << QString();
    for (const char *s : {Sql::RenameSnippet, Sql::AttachSnippetToGroup, Sql::RenameSchema,
                          Sql::AttachSchemaToGroup, Sql::InsertSnippetGroup, Sql::RenameSnippetGroup,
                          Sql::InsertSchemaGroup, Sql::RenameSchemaGroup})
        QTest::newRow(s) << QString(s) << QVariantList{"a", "K1DW"} << QString();
    QTest::newRow("rights") << QString(Sql::DeleteSchemaRights) << QVariantList{} << QString();
    QTest::newRow("insert rights") << QString(Sql::InsertSchemaRights) << QVariantList{"2"} << QString();
    QTest::newRow("insert user") << QString(Sql::InsertUser) << QVariantList{"U1", 1, "2024-01-02 03:04:05"}
                                 << "SIS";
    QTest::newRow("insert file") << QString(Sql::InsertStoredFile) << QVariantList{"A.PDF", "%PDF"} << "Sb";
}

void TestTables::changes()
{
    QFETCH(QString, sql);
    QFETCH(QVariantList, values);
    QFETCH(QString, letters);
    QVERIFY(ExecStatement(sql, values, letters));
}

void TestTables::titleSearchMatchesLiterally_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("part, any case") << "óŁ" << QStringList{"Żółw", "ŻÓŁW 100%"};
    QTest::newRow("percent is a character") << "100%" << QStringList{"ŻÓŁW 100%"};
    QTest::newRow("underscore is a character") << "a_b" << QStringList{"a_b"};
    QTest::newRow("backslash") << "c\\d" << QStringList{"c\\d"};
    QTest::newRow("quote") << "it's" << QStringList{"it's"};
    QTest::newRow("letter without a capital in the code page") << "µm" << QStringList{"5µm"};
    QTest::newRow("empty finds all") << "" << QStringList{"5µm", "a_b", "axb", "c\\d", "it's", "Żółw", "ŻÓŁW 100%"};
}

void TestTables::titleSearchMatchesLiterally()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, found);
    int n = 0;
    for (const char *t : {"Żółw", "ŻÓŁW 100%", "a_b", "axb", "c\\d", "it's", "5µm"})
        QVERIFY(ExecStatement("insert into KD_WYCINKI (gid, tytul) values (:gid, :tytul)",
                              {QString::number(++n), QString::fromUtf8(t)}));
    QueryPtr q = OpenQuery(Sql::SnippetTitleSearch, {Sql::TitleSearchPattern(typed)});
    QStringList titles;
    for (q->first(); !q->eof(); q->next())
        titles << q->fieldByName("tytul").asString();
    titles.sort();
    found.sort();
    QCOMPARE(titles, found);
}

void TestTables::groupFilterAndRights()
{
    QVERIFY(ExecStatement("insert into KD_SCHEMATY (gid, tytul, gidg) values (:a, :b, :c)", {"S1DS", "one", "G1"}));
    QVERIFY(ExecStatement("insert into KD_SCHEMATY (gid, tytul, gidg) values (:a, :b, :c)", {"S2DS", "two", "G2"}));
    QCOMPARE(OpenQuery(Sql::SchemaTitlesOfGroup, {"G1"})->recordCount(), 1);
    QCOMPARE(OpenQuery(Sql::SchemaTitlesOfGroup, {"G1' or '1'='1"})->recordCount(), 0);
    CommitIfActive();
    QVERIFY(ExecStatement(Sql::InsertSchemaRights, {"3"}));
    QCOMPARE(FieldText(OpenQuery(Sql::SchemaRights)->fieldByName("wartosc")), QString("3"));
    CommitIfActive();
    QVERIFY(ExecStatement(Sql::DeleteSchemaRights));
    QCOMPARE(OpenQuery(Sql::SchemaRights)->recordCount(), 0);
}

QTEST_GUILESS_MAIN(TestTables)
#include "tst_tables.moc"

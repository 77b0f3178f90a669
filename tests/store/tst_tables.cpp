// The tables and the statement catalogue: every statement runs against the
// tables of each shape (wide, the narrowest VARCHAR, the narrowest CHAR)
// with values as long as the program's own, finds what it should, and the
// statements that take a user's text match it literally.

#include "store/Blob.h"
#include "store/FbClient.h"
#include "store/GroupRows.h"
#include "store/HostRows.h"
#include "store/SchemaRows.h"
#include "store/SnippetCatalog.h"
#include "store/SnippetRows.h"
#include "store/Tables.h"
#include "store/TextUtils.h"
#include "store/UnitOfWork.h"
#include "store/mojeDB.h"
#include "tests/common/KeyedEntryText.h"
#include "tests/common/TestDatabase.h"

#include <QtTest>

namespace {

// A small library whose values fill the narrowest columns exactly: keys of
// 34 and 32 characters, titles and names of 80, a user id of 32.
const QString Schema = FullKey(QStringLiteral("S1DS"));
// Each key goes through FullKey, so it has the full key length the program writes: 34 characters
// for a schema or snippet, 32 for a group.
const QString OtherSchema = FullKey(QStringLiteral("S2DS"));
const QString Group = FullKey(QStringLiteral("G1"));
const QString SchemaGroup = FullKey(QStringLiteral("SG1"));
const QString Filed = FullKey(QStringLiteral("W1DW"));    // under Schema, in Group
const QString Unfiled = FullKey(QStringLiteral("W2DW"));  // under Schema, no group (a blank)
const QString InGroup = FullKey(QStringLiteral("W3DW"));  // made in group mode: under Group, detached ("")
// 32 characters fill the user id column exactly.
const QString User = QStringLiteral("u").repeated(32);
// 5 × 18 characters give 90, and left(NameLength) cuts that down. The title fills its column and
// carries letters outside Latin-1, which must travel through WIN1250.
const QString Title = QStringLiteral("Zażółć gęślą jaźń ").repeated(5).left(NameLength);
// 3 × 32 = 96 characters before the cut, so the schema title also fills its column.
const QString SchemaTitle = QStringLiteral("Umowa najmu lokalu mieszkalnego ").repeated(3).left(NameLength);
// 14 × 6 = 84 characters before the cut.
const QString GroupName = QStringLiteral("Najem ").repeated(14).left(NameLength);
// Stands for the record version of Filed, read when the statement runs.
const QString FiledVersion = QStringLiteral("<version>");

// Builds a library of 2 groups, 3 snippets, 2 schemas, 1 user, 1 rights row and 1 stored file. The
// row counts that selects_data and changes_data expect depend on exactly these rows.
void fillLibrary()
{
    const QByteArray rtf = "{\\rtf1 Strony}\r\n";
    QVERIFY(ExecStatement(QString::fromLatin1(Sql::InsertSnippetGroup), {Group, GroupName}));
    QVERIFY(ExecStatement(QString::fromLatin1(Sql::InsertSchemaGroup), {SchemaGroup, GroupName}));
    // Filed has both a schema and a group. Unfiled stores a single blank as its group. InGroup has
    // Group as its schema and an empty group key.
    const struct { QString key, title, gids, gidg; } snippets[] = {
        {Filed, Title, Schema, Group},
        {Unfiled, QStringLiteral("Czynsz"), Schema, QStringLiteral(" ")},
        {InGroup, QStringLiteral("Kaucja"), Group, QString()},
    };
    for (const auto &s : snippets)
        InsertRow(QString::fromLatin1(Sql::SnippetsTable), [&](Query &insert) {
            insert.param(QStringLiteral("gid")).setValue(s.key);
            insert.param(QStringLiteral("tytul")).setValue(s.title);
            insert.param(QStringLiteral("gids")).setValue(s.gids);
            insert.param(QStringLiteral("gidg")).setValue(s.gidg);
            // Snippet content goes in compressed, through the same binder the program uses.
            BindCompressedText(rtf, insert.param(QStringLiteral("wycinek")));
        });
    const struct { QString key, title, group; } schemas[] = {
        {Schema, SchemaTitle, SchemaGroup},
        {OtherSchema, QStringLiteral("Umowa o dzieło"), QStringLiteral(" ")},
    };
    for (const auto &s : schemas)
        InsertRow(QString::fromLatin1(Sql::SchemasTable), [&](Query &insert) {
            insert.param(QStringLiteral("gid")).setValue(s.key);
            insert.param(QStringLiteral("tytul")).setValue(s.title);
            insert.param(QStringLiteral("gida")).setValue(User);
            insert.param(QStringLiteral("gidg")).setValue(s.group);
            // A schema's content is the list of its snippet keys, one key per line ending in CRLF;
            // here it lists only Filed.
            BindCompressedText((Filed + QStringLiteral("\r\n")).toLatin1(), insert.param(QStringLiteral("schemat")));
        });
    // The string after the values gives one letter per value: three letters for three values, as
    // in changes_data.
    QVERIFY(ExecStatement(QString::fromLatin1(Sql::InsertUser), {User, 2, QStringLiteral("2024-01-02 03:04:05")},
                          QStringLiteral("SIS")));
    // The rights level is stored as text, here the smallest 32-bit integer.
    QVERIFY(ExecStatement(QString::fromLatin1(Sql::InsertSchemaRights), {QStringLiteral("-2147483648")}));
    QVERIFY(ExecStatement(QString::fromLatin1(Sql::InsertStoredFile), {QStringLiteral("FOLIANTO.PDF"), "%PDF"},
                          QStringLiteral("Sb")));
}

QString sql(const char *text) { return QString::fromLatin1(text); }

// One row per shape and case, named "<shape>: <case>".
template <class AddRow>
void forEachShape(AddRow addRow)
{
    // Every data table is multiplied by AllTableShapes(). Each row name starts with the shape's
    // name followed by ": ", so a failure names its shape.
    for (const NamedTableShape &shape : AllTableShapes())
        addRow(shape.shape, QByteArray(shape.name) + ": ");
}

} // namespace

class TestTables : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void cleanupTestCase();
    void tablesAndWidths_data();
    void tablesAndWidths();
    void selects_data();
    void selects();
    void changes_data();
    void changes();
    void typedReadsDropThePadding_data();
    void typedReadsDropThePadding();
    void typedChangesHoldOnEveryShape_data();
    void typedChangesHoldOnEveryShape();
    void titleSearchMatchesLiterally_data();
    void titleSearchMatchesLiterally();
    void groupFilterAndRights();

private:
    // A fresh database of that shape.
    bool open(TableShape shape);
    // A database of that shape holding the library, kept for the next case
    // that only reads it or rolls its change back.
    bool library(TableShape shape);

    std::unique_ptr<RecordingReporter> m_reporter;
    std::unique_ptr<TestDatabase> m_db;
    // While this is set, cleanup() keeps m_db, and library() reuses it for the next case of the
    // same shape without filling it again.
    std::optional<TableShape> m_library; // what m_db holds when it is a kept library
};

void TestTables::init() { m_reporter = std::make_unique<RecordingReporter>(); }

// A case fails if anything reached the reporter, even when its own checks passed.
void TestTables::cleanup()
{
    QVERIFY2(m_reporter->texts.isEmpty(), qPrintable(m_reporter->texts.join('\n')));
    if (!m_library)
        m_db.reset();
    m_reporter.reset();
}

// Releases the library that the last case kept.
void TestTables::cleanupTestCase() { m_db.reset(); }

// m_library is cleared first, so an empty new database is never taken for a kept library. The old
// database is released before the new one is made.
bool TestTables::open(TableShape shape)
{
    m_library.reset();
    m_db.reset();
    m_db = std::make_unique<TestDatabase>(shape);
    if (!m_db->isValid())
        qWarning("%s", qPrintable(m_db->error()));
    return m_db->isValid();
}

// If the shape matches m_library, the filled database is reused. Otherwise a fresh one is opened
// and filled, so a change that was committed by another case never reaches the library.
bool TestTables::library(TableShape shape)
{
    if (m_library == shape)
        return true;
    if (!open(shape))
        return false;
    fillLibrary();
    m_library = shape;
    return true;
}

void TestTables::tablesAndWidths_data()
{
    QTest::addColumn<TableShape>("shape");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("least"); // 0: not a text
    const struct { const char *name, *table, *column; int least; } columns[] = {
        {"snippet key", "KD_WYCINKI", "GID", 34},
        {"snippet title", "KD_WYCINKI", "TYTUL", 80},
        {"snippet schema", "KD_WYCINKI", "GIDS", 34},
        {"snippet group", "KD_WYCINKI", "GIDG", 32},
        {"snippet content", "KD_WYCINKI", "WYCINEK", 0},
        {"schema key", "KD_SCHEMATY", "GID", 34},
        {"schema title", "KD_SCHEMATY", "TYTUL", 80},
        {"schema author", "KD_SCHEMATY", "GIDA", 32},
        {"schema group", "KD_SCHEMATY", "GIDG", 32},
        {"schema content", "KD_SCHEMATY", "SCHEMAT", 0},
        {"snippet group key", "KD_GRUPYWYC", "GID", 32},
        {"snippet group name", "KD_GRUPYWYC", "GRUPA", 80},
        {"schema group key", "KD_GRUPYSCHEM", "GID", 32},
        {"schema group name", "KD_GRUPYSCHEM", "GRUPA", 80},
        {"user", "uzytkownicy", "GIDP", 32},
        {"status", "uzytkownicy", "STATUS", 0},
        {"user since", "uzytkownicy", "DATAINIT", 0},
        {"setting key", "ini", "KLUCZ", 20},
        {"setting value", "ini", "WARTOSC", 20},
        {"file name", "podprogramy", "NAZWA", 20},
        {"file content", "podprogramy", "PODPROGRAM", 0},
    };
    // 21 columns per shape. least is the width a text column needs for the program's values.
    forEachShape([&](TableShape shape, const QByteArray &prefix) {
        for (const auto &c : columns)
            QTest::newRow(prefix + c.name) << shape << c.table << c.column << c.least;
    });
}

void TestTables::tablesAndWidths()
{
    QFETCH(TableShape, shape);
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(int, least);
    QVERIFY(open(shape));
    // The condition is never true, so no row comes back. Only the column descriptions are read.
    QueryPtr q = OpenQuery("select * from " + table + " where 1 is null");
    const int i = q->columnIndex(column);
    QVERIFY2(i >= 0, qPrintable(column));
    const ColumnInfo &info = q->columns()[i];
    if (info.sqlType == SQL_BLOB)
        QCOMPARE(info.subType, 0); // binary blob
    if (least == 0)
        return;
    QCOMPARE(info.charSet, 51u); // WIN1250
    // The narrowest-CHAR shape stores text as fixed-length CHAR, and every other shape as VARCHAR.
    QCOMPARE(info.sqlType, shape == TableShape::NarrowestChar ? unsigned(SQL_TEXT) : unsigned(SQL_VARYING));
    // A wide shape may exceed the needed width. A narrow shape must match it exactly; for example,
    // a snippet title is exactly 80 characters.
    if (shape == TableShape::Wide)
        QVERIFY(info.size >= least);
    else
        QCOMPARE(info.size, least);
}

// Every select of the catalogue, with the values the program passes, finds
// the rows it should on every shape: comparisons hold when a value fills
// its column, when it is longer than a column it cannot be in, and when a
// fixed-length column pads what it holds.
void TestTables::selects_data()
{
    QTest::addColumn<TableShape>("shape");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<int>("rows");
    // 30 lower-cased characters from the middle of Title must still find Filed, so the search
    // ignores case.
    const QString pattern = Sql::TitleSearchPattern(Title.mid(5, 30).toLower());
    // A pattern of NameLength percent signs must run and find nothing. No title holds a percent
    // sign, so the signs are compared as characters.
    const QString longestPattern = Sql::TitleSearchPattern(QString(NameLength, u'%'));
    forEachShape([&](TableShape shape, const QByteArray &prefix) {
        const auto row = [&](const char *name, const QString &text, const QVariantList &values, int rows) {
            QTest::newRow(prefix + name) << shape << text << values << rows;
        };
        // Filed and Unfiled both name Schema in gids, which gives 2 rows.
        row("list by schema", Sql::SnippetsOfList(false), {Schema}, 2);
        row("list by group", Sql::SnippetsOfList(true), {Group}, 1);
        row("content", sql(Sql::SnippetContent), {Filed}, 1);
        row("title", sql(Sql::SnippetTitle), {Filed}, 1);
        row("key column", sql(Sql::SnippetKeyColumn), {}, 0);
        row("schema of a snippet", sql(Sql::SnippetSchema), {InGroup}, 1);
        row("title search", sql(Sql::SnippetTitleSearch), {pattern}, 1);
        row("title search, longest pattern", sql(Sql::SnippetTitleSearch), {longestPattern}, 0);
        row("in group", sql(Sql::SnippetInGroup), {Group, Filed}, 1);
        // InGroup has Group as its schema but no group key, so it is not attached to Group.
        row("in group: not attached", sql(Sql::SnippetInGroup), {Group, InGroup}, 0);
        row("row", sql(Sql::SnippetRow), {Filed}, 1);
        row("version", sql(Sql::SnippetVersion), {Filed}, 1);
        // Values are the title, a key to leave out, and the list key twice. With no key left out,
        // Filed is found. Leaving out Filed itself gives 0 rows.
        row("title in a schema's list", sql(Sql::SnippetTitleInList), {Title, QString(), Schema, Schema}, 1);
        row("title in a schema's list, itself", sql(Sql::SnippetTitleInList), {Title, Filed, Schema, Schema}, 0);
        row("title in a group's list: attached", sql(Sql::SnippetTitleInList), {Title, QString(), Group, Group}, 1);
        // Kaucja belongs to InGroup, whose schema key is Group. A group's list therefore covers
        // snippets made in group mode as well as snippets attached to it.
        row("title in a group's list: filed", sql(Sql::SnippetTitleInList), {"Kaucja", QString(), Group, Group}, 1);
        row("title in another schema's list", sql(Sql::SnippetTitleInList), {Title, QString(), OtherSchema, OtherSchema}, 0);
        row("catalogue", sql(Sql::SnippetCatalog), {}, 3);
        row("catalogue row", sql(Sql::SnippetCatalogRow), {Filed}, 1);
        row("contents of keys", Sql::SnippetContentsOf(2), {Filed, Unfiled}, 2);
        row("stamps of keys", Sql::SnippetStampsOf(2), {Filed, InGroup}, 2);
        row("texts of keys as blobs", Sql::SnippetTextsOf(2, 0), {Filed, Unfiled}, 2);
        row("texts of keys in rows", Sql::SnippetTextsOf(2, 512), {Filed, Unfiled}, 2);
        // The key range from Filed to InGroup takes in all 3 rows of the library.
        row("texts between keys", sql(Sql::SnippetTextsBetween), {Filed, InGroup}, 3);
        row("current transaction", sql(Sql::CurrentTransaction), {}, 1);
        row("database identity", sql(Sql::DatabaseIdentity), {}, 1);
        row("keys of a list", sql(Sql::SnippetKeysOfList), {Schema}, 2);
        row("all schemas", sql(Sql::AllSchemas), {}, 2);
        row("schemas of a group", sql(Sql::SchemaTitlesOfGroup), {SchemaGroup}, 1);
        row("schema content", sql(Sql::SchemaContent), {Schema}, 1);
        row("schema group", sql(Sql::SchemaGroup), {Schema}, 1);
        row("schema title", sql(Sql::SchemaTitle), {Schema}, 1);
        // The second value is the schema to leave out. Empty leaves none out, and Schema leaves
        // out its own title.
        row("schema title taken", sql(Sql::SchemaTitleTaken), {SchemaTitle, QString()}, 1);
        row("schema title taken, itself", sql(Sql::SchemaTitleTaken), {SchemaTitle, Schema}, 0);
        row("other schemas' lists", sql(Sql::OtherSchemaLists), {Schema}, 1);
        row("schema locked for a save", sql(Sql::LockSchemaForSave), {Schema}, 1);
        row("snippet groups", sql(Sql::AllSnippetGroups), {}, 1);
        row("snippet group by name", sql(Sql::SnippetGroupByName), {GroupName}, 1);
        row("schema groups", sql(Sql::AllSchemaGroups), {}, 1);
        row("schema group by name", sql(Sql::SchemaGroupByName), {GroupName}, 1);
        row("user status", sql(Sql::UserStatus), {User}, 1);
        // A string of the same letter as User but of UserIdLength characters finds no row, so only
        // the exact id matches.
        row("user status: an id no user column holds", sql(Sql::UserStatus), {QString(UserIdLength, u'u')}, 0);
        row("rights", sql(Sql::SchemaRights), {}, 1);
        row("stored file", sql(Sql::StoredFile), {QStringLiteral("FOLIANTO.PDF")}, 1);
    });
}

void TestTables::selects()
{
    QFETCH(TableShape, shape);
    QFETCH(QString, sql);
    QFETCH(QVariantList, values);
    QFETCH(int, rows);
    QVERIFY(library(shape));
    // The read transaction ends when the case leaves, whichever way it leaves.
    CommitOnScopeExit commit;
    QueryPtr q;
    try {
        q = OpenQuery(sql, values);
    } catch (const SilentAbort &) {
        QFAIL(qPrintable(m_reporter->texts.takeLast()));
    }
    // Every placeholder of the statement takes exactly one of the values given.
    QCOMPARE(q->paramCount(), values.size());
    QCOMPARE(q->recordCount(), rows);
}

// Every change of the catalogue, with values as long as the program's,
// changes the rows it should on every shape.
void TestTables::changes_data()
{
    QTest::addColumn<TableShape>("shape");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QString>("letters");
    QTest::addColumn<int>("changed");
    // 16 × 5 = 80 characters before the cut, with Polish capitals.
    const QString newTitle = QStringLiteral("Łódź ").repeated(16).left(NameLength);
    forEachShape([&](TableShape shape, const QByteArray &prefix) {
        const auto row = [&](const char *name, const char *text, const QVariantList &values, int changed,
                             const char *letters = "") {
            QTest::newRow(prefix + name) << shape << sql(text) << values << QString::fromLatin1(letters) << changed;
        };
        // The last argument gives one letter per value and is passed to ChangeRows; rows that
        // leave it out pass an empty string.
        row("snippet content", Sql::UpdateSnippetContent, {"{\\rtf1}", Filed}, 1, "bS");
        row("rename snippet", Sql::RenameSnippet, {newTitle, Filed}, 1);
        row("attach snippet", Sql::AttachSnippetToGroup, {Group, Unfiled}, 1);
        row("detach snippet", Sql::DetachSnippet, {Filed}, 1);
        row("detach a group's snippets", Sql::DetachSnippetGroupMembers, {Group}, 1);
        row("delete snippet", Sql::DeleteSnippet, {Filed}, 1);
        row("delete a schema's list", Sql::DeleteSnippetsOfList, {Schema}, 2);
        row("delete a group's list", Sql::DeleteSnippetsOfList, {Group}, 1);
        row("delete a schema's snippets", Sql::DeleteSnippetsOfSchema, {Schema}, 2);
        // FiledVersion is replaced in changes() by Filed's current record version, so the guarded
        // update matches exactly 1 row.
        row("snippet content if seen", Sql::UpdateSnippetContentIfVersion, {"{\\rtf1}", Filed, FiledVersion}, 1,
            "bSI");
        // A version of 1 does not match Filed's stored version, so the guarded update changes
        // nothing.
        row("snippet content if seen: changed since", Sql::UpdateSnippetContentIfVersion, {"{\\rtf1}", Filed, 1}, 0,
            "bSI");
        row("rename snippet if seen", Sql::RenameSnippetIfVersion, {newTitle, Filed, FiledVersion}, 1, "SSI");
        row("schema content", Sql::UpdateSchemaContent, {User, Filed + "\r\n", Schema}, 1, "SmS");
        row("rename schema", Sql::RenameSchema, {newTitle, Schema}, 1);
        // The third value is the title the caller saw. It matches only while the schema still
        // holds SchemaTitle.
        row("rename schema if seen", Sql::RenameSchemaIfTitle, {newTitle, Schema, SchemaTitle}, 1);
        row("rename schema if seen: renamed since", Sql::RenameSchemaIfTitle, {newTitle, Schema, newTitle}, 0);
        row("attach schema", Sql::AttachSchemaToGroup, {SchemaGroup, OtherSchema}, 1);
        row("detach schema", Sql::DetachSchema, {Schema}, 1);
        row("detach a group's schemas", Sql::DetachSchemaGroupMembers, {SchemaGroup}, 1);
        row("delete schema", Sql::DeleteSchema, {Schema}, 1);
        // NewGid() runs when the data row is built, which gives each shape a key of its own.
        row("new snippet group", Sql::InsertSnippetGroup, {NewGid(), newTitle}, 1);
        row("rename snippet group", Sql::RenameSnippetGroup, {newTitle, Group}, 1);
        row("delete snippet group", Sql::DeleteSnippetGroup, {Group}, 1);
        row("new schema group", Sql::InsertSchemaGroup, {NewGid(), newTitle}, 1);
        row("rename schema group", Sql::RenameSchemaGroup, {newTitle, SchemaGroup}, 1);
        row("delete schema group", Sql::DeleteSchemaGroup, {SchemaGroup}, 1);
        row("delete rights", Sql::DeleteSchemaRights, {}, 1);
        row("insert rights", Sql::InsertSchemaRights, {"-2147483648"}, 1);
        row("insert user", Sql::InsertUser, {User, 1, "2024-01-02 03:04:05"}, 1, "SIS");
        row("insert file", Sql::InsertStoredFile, {"FOLIANTO.PDF", "%PDF"}, 1, "Sb");
    });
}

void TestTables::changes()
{
    QFETCH(TableShape, shape);
    QFETCH(QString, sql);
    QFETCH(QVariantList, values);
    QFETCH(QString, letters);
    QFETCH(int, changed);
    QVERIFY(library(shape));
    // The placeholder is read just before the change, inside the same case, so the version is the
    // current one.
    for (QVariant &value : values)
        if (value == FiledVersion)
            value = ReadSnippetRow(Filed).version;
    // Rolled back when the unit goes: the next case finds the library as it was.
    UnitOfWork work;
    // ChangeRows returns the count of affected rows as a qint64.
    QCOMPARE(ChangeRows(sql, values, letters), qint64(changed));
}

// What the program reads back is the value it stored, whatever blanks a
// fixed-length column pads it with: a title shows as stored, a key finds its
// row, the blank of "no group" reads as none, the rights level is a number.
void TestTables::typedReadsDropThePadding_data()
{
    QTest::addColumn<TableShape>("shape");
    // One row per shape; typedChangesHoldOnEveryShape reuses the same rows.
    forEachShape([](TableShape shape, const QByteArray &prefix) { QTest::newRow(prefix + "library") << shape; });
}

void TestTables::typedReadsDropThePadding()
{
    QFETCH(TableShape, shape);
    QVERIFY(library(shape));
    CommitOnScopeExit commit;
    QCOMPARE(SnippetEntriesOfList(false, Schema),
             (KeyedEntries{{QStringLiteral("Czynsz"), Unfiled}, {Title, Filed}}));
    QCOMPARE(SnippetEntriesOfList(true, Group), (KeyedEntries{{Title, Filed}}));
    // An upper-case part of a title finds Kaucja.
    QCOMPARE(SnippetsWithTitleLike(QStringLiteral("KAUCJ")), (KeyedEntries{{QStringLiteral("Kaucja"), InGroup}}));
    QCOMPARE(SchemaKeyOfSnippet(InGroup), Group);
    QVERIFY(IsSnippetInGroup(Filed, Group));
    QVERIFY(SnippetTitleTaken(Schema, Title));
    QVERIFY(SnippetTitleTaken(Group, QStringLiteral("Kaucja")));
    // Leaving out Filed, no other snippet in Schema has Title.
    QVERIFY(!SnippetTitleTaken(Schema, Title, Filed));
    QCOMPARE(SnippetTitlesOf({Filed, Unfiled}).value(Filed), Title);
    QCOMPARE(ReadSnippetRow(Filed).title, Title);

    const SnippetCatalog catalog = ReadSnippetCatalog();
    QCOMPARE(catalog.size(), 3);
    QCOMPARE(catalog.find(Filed)->title, Title);
    QCOMPARE(catalog.find(Filed)->groupKey, Group);
    // Unfiled stored a single blank as its group, which must read as an empty QString on every
    // shape, including padded CHAR.
    QCOMPARE(catalog.find(Unfiled)->groupKey, QString());
    QCOMPARE(catalog.find(InGroup)->schemaKey, Group);

    QCOMPARE(AllSchemaEntries(),
             (KeyedEntries{{SchemaTitle, Schema}, {QStringLiteral("Umowa o dzieło"), OtherSchema}}));
    QCOMPARE(SchemaEntriesOfGroup(SchemaGroup), (KeyedEntries{{SchemaTitle, Schema}}));
    QCOMPARE(GroupOfSchema(Schema), SchemaGroup);
    // The " " group of OtherSchema reads as no group.
    QCOMPARE(GroupOfSchema(OtherSchema), QString());
    QCOMPARE(ReadSchemaRow(Schema).title, SchemaTitle);
    QVERIFY(SchemaTitleTaken(SchemaTitle, QString()));
    QCOMPARE(GroupEntries(GroupKind::Snippets), (KeyedEntries{{GroupName, Group}}));
    QCOMPARE(GroupEntries(GroupKind::Schemas), (KeyedEntries{{GroupName, SchemaGroup}}));
    QVERIFY(GroupNameTaken(GroupKind::Snippets, GroupName));

    // The status comes back as an optional number; -1 would mean that no row was found.
    QCOMPARE(ReadUserStatus(User).value_or(-1), 2);
    // An id one character longer than UserIdLength gives no status at all.
    QVERIFY(!ReadUserStatus(QString(UserIdLength + 1, u'u')));
    QCOMPARE(ReadSchemaRightsText().value_or(QString()), QStringLiteral("-2147483648"));
}

// The typed changes, as the commands call them, with keys and titles as long
// as the program's, on every shape.
void TestTables::typedChangesHoldOnEveryShape_data() { typedReadsDropThePadding_data(); }

// These changes are not rolled back. A fresh database is opened for each case, and that clears
// m_library, so cleanup() drops the database.
void TestTables::typedChangesHoldOnEveryShape()
{
    QFETCH(TableShape, shape);
    QVERIFY(open(shape));
    fillLibrary();
    const QString title = QStringLiteral("Ściśle tajne ").repeated(7).left(NameLength);

    const KeyedEntry made = InsertSnippet(title, Schema, "{\\rtf1 x}");
    // A generated key fills the 34-character key column.
    QCOMPARE(made.key.size(), 34);
    QVERIFY(SnippetTitleTaken(Schema, title));
    // The version is read again just before each guarded change, because the rename before the
    // update gives the row a new version.
    QCOMPARE(RenameSnippetIfVersion(made.key, Title, ReadSnippetRow(made.key).version).outcome, GuardedChange::Updated);
    QCOMPARE(UpdateSnippetTextIfVersion(made.key, "{\\rtf1 y}", ReadSnippetRow(made.key).version).outcome,
             GuardedChange::Updated);
    QVERIFY(SetMemberGroup(GroupKind::Snippets, made.key, Group));
    QVERIFY(IsSnippetInGroup(made.key, Group));
    QVERIFY(DetachMember(GroupKind::Snippets, made.key));
    QCOMPARE(DeleteSnippet(made.key), 1);

    const KeyedEntry schema = InsertSchema(title, (Filed + "\r\n").toLatin1(), User);
    QCOMPARE(schema.key.size(), 34);
    QCOMPARE(GroupOfSchema(schema.key), QString());
    // The arguments are the key, the new title and the title last seen. The title last seen
    // matches the stored one, so the schema is renamed.
    QCOMPARE(RenameSchemaIfTitle(schema.key, SchemaTitle, title).outcome, SchemaRename::Renamed);
    QCOMPARE(UpdateSchemaList(schema.key, User, (Unfiled + "\r\n").toLatin1()), 1);
    QVERIFY(SetMemberGroup(GroupKind::Schemas, schema.key, SchemaGroup));
    QCOMPARE(GroupOfSchema(schema.key), SchemaGroup);

    QVERIFY(InsertGroup(GroupKind::Snippets, title));
    QVERIFY(GroupNameTaken(GroupKind::Snippets, title));
    QVERIFY(RenameGroup(GroupKind::Schemas, SchemaGroup, title));
    QVERIFY(DeleteGroup(GroupKind::Schemas, SchemaGroup));
    // Deleting the group leaves its member schema with no group.
    QCOMPARE(GroupOfSchema(schema.key), QString());
    QCOMPARE(DeleteSnippetsOfList(Group), 1);
    QCOMPARE(DeleteSchema(schema.key), 1);
    QCOMPARE(DeleteSnippetsOfSchema(Schema), 2);
    // Written as -2147483647 - 1 because the literal 2147483648 does not fit an int. The text read
    // back must be "-2147483648".
    WriteSchemaRightsLevel(-2147483647 - 1);
    QCOMPARE(ReadSchemaRightsText().value_or(QString()), QStringLiteral("-2147483648"));
    // A blank the host stored is kept where the column does not pad.
    QVERIFY(ExecStatement(QString::fromLatin1(Sql::DeleteSchemaRights)));
    QVERIFY(ExecStatement(QString::fromLatin1(Sql::InsertSchemaRights), {QStringLiteral("3 ")}));
    // For example, "3 " reads back as "3" on the narrowest-CHAR shape and as "3 " on the VARCHAR
    // shapes.
    QCOMPARE(ReadSchemaRightsText().value_or(QString()),
             shape == TableShape::NarrowestChar ? QStringLiteral("3") : QStringLiteral("3 "));
}

void TestTables::titleSearchMatchesLiterally_data()
{
    QTest::addColumn<TableShape>("shape");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("found");
    forEachShape([](TableShape shape, const QByteArray &prefix) {
        const auto row = [&](const char *name, const QString &typed, const QStringList &found) {
            QTest::newRow(prefix + name) << shape << typed << found;
        };
        // "óŁ" matches "ół" and "ÓŁ" alike, so case folding covers Polish letters.
        row("part, any case", "óŁ", {"Żółw", "ŻÓŁW 100%"});
        row("percent is a character", "100%", {"ŻÓŁW 100%"});
        row("underscore is a character", "a_b", {"a_b"});
        row("backslash", "c\\d", {"c\\d"});
        row("quote", "it's", {"it's"});
        row("letter without a capital in the code page", "µm", {"5µm"});
        // An empty search returns all 8 titles inserted by the test.
        row("empty finds all", "", {"5µm", "a_b", "axb", "c\\d", "it's", "Żółw", "ŻÓŁW 100%", QString(NameLength, u'_')});
        row("a whole title of underscores", QString(NameLength, u'_'), {QString(NameLength, u'_')});
        // A search one character longer than any title can hold finds nothing, and it does not
        // fail.
        row("longer than a title", QString(NameLength + 1, u'_'), {});
    });
}

void TestTables::titleSearchMatchesLiterally()
{
    QFETCH(TableShape, shape);
    QFETCH(QString, typed);
    QFETCH(QStringList, found);
    QVERIFY(open(shape));
    // The keys are "1" to "8", one per title.
    int n = 0;
    for (const QString &t : {QStringLiteral("Żółw"), QStringLiteral("ŻÓŁW 100%"), QStringLiteral("a_b"),
                             QStringLiteral("axb"), QStringLiteral("c\\d"), QStringLiteral("it's"),
                             QStringLiteral("5µm"), QString(NameLength, u'_')})
        QVERIFY(ExecStatement("insert into KD_WYCINKI (gid, tytul) values (:gid, :tytul)", {QString::number(++n), t}));
    QStringList titles;
    for (const KeyedEntry &entry : SnippetsWithTitleLike(typed))
        titles << entry.title;
    // Both lists are sorted, so only the set of titles found is compared, not the order.
    titles.sort();
    found.sort();
    QCOMPARE(titles, found);
}

void TestTables::groupFilterAndRights()
{
    QVERIFY(open(TestTableShape()));
    QVERIFY(ExecStatement("insert into KD_SCHEMATY (gid, tytul, gidg) values (:a, :b, :c)", {"S1DS", "one", "G1"}));
    QVERIFY(ExecStatement("insert into KD_SCHEMATY (gid, tytul, gidg) values (:a, :b, :c)", {"S2DS", "two", "G2"}));
    QCOMPARE(OpenQuery(Sql::SchemaTitlesOfGroup, {"G1"})->recordCount(), 1);
    // The quote and the condition are bound as part of a single value, so they match no group and
    // add no condition.
    QCOMPARE(OpenQuery(Sql::SchemaTitlesOfGroup, {"G1' or '1'='1"})->recordCount(), 0);
    // The reads are committed before the rights are written, so each step starts a transaction of
    // its own.
    CommitIfActive();
    QVERIFY(ExecStatement(Sql::InsertSchemaRights, {"3"}));
    QCOMPARE(ReadSchemaRightsText().value_or(QString()), QStringLiteral("3"));
    CommitIfActive();
    QVERIFY(ExecStatement(Sql::DeleteSchemaRights));
    // After the delete, no rights row is left.
    QCOMPARE(OpenQuery(Sql::SchemaRights)->recordCount(), 0);
}

QTEST_GUILESS_MAIN(TestTables)
#include "tst_tables.moc"

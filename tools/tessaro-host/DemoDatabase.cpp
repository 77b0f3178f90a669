/*
 * Builds a new demo database file, connects to it and fills it in a fixed order: host users and
 * the rights row, the compressed help PDF, the snippet and schema groups, then every demo schema
 * with its snippets, and finally a commit and close. Groups go in before schemas because addSchema
 * finds group keys by name in the maps that addGroups returns. Each snippet's RTF is either taken
 * from the text definitions as it stands or generated through a QTextDocument and the RTF writer,
 * and in both cases its lines are normalised to CR LF. Any failed step throws StoreError.
 */
#include "tools/tessaro-host/DemoDatabase.h"

#include "app/Help.h"
#include "editor/EditorRtf.h"
#include "editor/rtf/RtfWriter.h"
#include "store/Blob.h"
#include "store/ConnectionSettings.h"
#include "store/Failure.h"
#include "store/Tables.h"
#include "store/TextUtils.h"
#include "store/mojeDB.h"
#include "tools/tessaro-host/DemoTexts.h"
#include "tools/tessaro-host/HelpPdf.h"

#include <QFont>
#include <QHash>
#include <QTextCursor>
#include <QTextDocument>

namespace demo {

namespace {

// Keys as the program makes them: a fresh GID, "DW" for snippets and "DS"
// for schemas, bare for groups.
QString snippetKey() { return NewGid() + QLatin1String("DW"); }
QString schemaKey() { return NewGid() + QLatin1String("DS"); }

// The first paragraph reuses the document's existing empty block instead of inserting a new one,
// which would leave a blank paragraph at the top. The character format is passed to insertText as
// well, so the inserted text carries the font, size and weight.
void appendParagraph(QTextCursor &cursor, const QString &text, bool bold, Qt::Alignment align,
                     bool first)
{
    QTextBlockFormat block;
    block.setAlignment(align);
    QTextCharFormat chars;
    chars.setFontFamilies({QStringLiteral("Times New Roman")});
    chars.setFontPointSize(12);
    chars.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    if (first) {
        cursor.setBlockFormat(block);
        cursor.setBlockCharFormat(chars);
    } else {
        cursor.insertBlock(block, chars);
    }
    cursor.insertText(text, chars);
}

// The snippet's rich text as the program keeps it: RTF with CR LF lines.
QByteArray snippetRtf(const SnippetText &snippet)
{
    // A ready-made RTF takes precedence and only has its line endings normalised; the heading,
    // paragraphs and numbered flag are then ignored.
    if (!snippet.rtf.isEmpty())
        return normaliseLines(snippet.rtf);
    QTextDocument document;
    QTextCursor cursor(&document);
    // first stays true only while the document's initial block is unused, whichever part fills it.
    bool first = true;
    // For a numbered snippet with heading "Kaucja" and two one-line paragraphs, the blocks are a
    // bold centred "§", a bold centred "Kaucja" and two justified paragraphs, four in all.
    if (snippet.numbered) {
        appendParagraph(cursor, QStringLiteral("§"), true, Qt::AlignHCenter, first);
        first = false;
    }
    if (!snippet.heading.isEmpty()) {
        appendParagraph(cursor, snippet.heading, true, Qt::AlignHCenter, first);
        first = false;
    }
    for (const QString &paragraph : snippet.paragraphs) {
        // Every '\n' inside a paragraph starts its own justified block, so "a\nb" becomes two
        // blocks.
        for (const QString &line : paragraph.split(QLatin1Char('\n'))) {
            appendParagraph(cursor, line, false, Qt::AlignJustify, first);
            first = false;
        }
    }
    return normaliseLines(rtf::writeRtf(document));
}

// Any failed statement throws with one fixed message, so callers never check a result.
void run(const char *statement, const QVariantList &values, const char *letters = "")
{
    if (!ExecStatement(QLatin1String(statement), values, QLatin1String(letters)))
        throw StoreError(QStringLiteral("Nie udało się zapisać danych demonstracyjnych"));
}

void addUsers()
{
    // gidp, status, dataInit. "devov" is the administrator; "mwisniewska"
    // was promoted and demoted over time: her latest row counts.
    const struct { const char *id; int status; const char *since; } users[] = {
        {"devov", 0, "2019-01-07 08:00:00"},
        {"anowak", 1, "2020-02-03 09:15:00"},
        {"jkowalski", 2, "2021-05-10 10:30:00"},
        {"mwisniewska", 2, "2019-09-01 08:00:00"},
        {"mwisniewska", 3, "2021-03-15 12:00:00"},
        {"mwisniewska", 1, "2023-10-02 07:45:00"},
    };
    // Each row is inserted separately, so "mwisniewska" ends up with three rows.
    for (const auto &u : users)
        run(Sql::InsertUser, {QLatin1String(u.id), u.status, QLatin1String(u.since)}, "SIS");
    run(Sql::InsertSchemaRights, {QStringLiteral("1")});
}

// Each name gets a fresh GID, and its (key, name) row is inserted. With duplicate names both rows
// are inserted, but the map keeps only the later key.
QHash<QString, QString> addGroups(const char *statement, const QStringList &names)
{
    QHash<QString, QString> keys;
    for (const QString &name : names) {
        keys.insert(name, NewGid());
        run(statement, {keys.value(name), name});
    }
    return keys;
}

// A group key, or the single blank that means "no group".
QString groupKey(const QHash<QString, QString> &groups, const QString &name)
{
    // A non-empty name missing from the map yields an empty string, not the blank.
    return name.isEmpty() ? QStringLiteral(" ") : groups.value(name);
}

// Snippets are inserted first, each under the schema's key in GIDS. Their GIDs are collected in
// order, and that compressed list becomes the schema's SCHEMAT column. The one prepared insert is
// reused, with every parameter rebound on each pass.
void addSchema(const SchemaText &schema, const QHash<QString, QString> &snippetGroups,
               const QHash<QString, QString> &schemaGroups)
{
    const QString key = schemaKey();
    QByteArray content;
    QueryPtr insertSnippet = PrepareInsert(QLatin1String(Sql::SnippetsTable));
    for (const SnippetText &snippet : schema.snippets) {
        const QString gid = snippetKey();
        // Titles are cut to 80 characters; shorter ones are kept whole.
        insertSnippet->param(QStringLiteral("TYTUL")).setText(snippet.title.left(80));
        insertSnippet->param(QStringLiteral("GID")).setText(gid);
        insertSnippet->param(QStringLiteral("GIDS")).setText(key);
        insertSnippet->param(QStringLiteral("GIDG")).setText(groupKey(snippetGroups, snippet.group));
        BindCompressedText(snippetRtf(snippet), insertSnippet->param(QStringLiteral("WYCINEK")));
        insertSnippet->execute();
        // Two snippets give "gid1\r\ngid2\r\n", so the schema lists them in the order of
        // schema.snippets.
        content += gid.toLatin1() + "\r\n";
    }
    QueryPtr insertSchema = PrepareInsert(QLatin1String(Sql::SchemasTable));
    insertSchema->param(QStringLiteral("TYTUL")).setText(schema.title.left(80));
    insertSchema->param(QStringLiteral("GID")).setText(key);
    // GIDA is always "devov", the status-0 user that addUsers inserts.
    insertSchema->param(QStringLiteral("GIDA")).setText(QStringLiteral("devov"));
    insertSchema->param(QStringLiteral("GIDG")).setText(groupKey(schemaGroups, schema.group));
    BindCompressedText(content, insertSchema->param(QStringLiteral("SCHEMAT")));
    insertSchema->execute();
}

// The help file as the host stores its files: under the upper-case name,
// compressed.
void addHelp()
{
    run(Sql::InsertStoredFile, {QString::fromLatin1(Help::HelpFileName).toUpper(), HelpPdf()}, "Sb");
}

} // namespace

void CreateDemoDatabase(const QString &fileName, TableShape shape)
{
    CreateDatabaseFile(fileName, QStringLiteral("SYSDBA"), DatabasePassword(), shape);
    if (!ConnectDatabase(fileName, DatabaseParameterText()))
        throw StoreError(QStringLiteral("Nie mogę połączyć się z bazą %1").arg(fileName));
    addUsers();
    addHelp();
    const auto snippetGroups = addGroups(Sql::InsertSnippetGroup, SnippetGroups());
    const auto schemaGroups = addGroups(Sql::InsertSchemaGroup, SchemaGroups());
    for (const SchemaText &schema : DemoSchemas())
        addSchema(schema, snippetGroups, schemaGroups);
    // A failed commit throws before CloseDatabase, leaving the caller to shut the database down.
    if (!CommitIfActive())
        throw StoreError(QStringLiteral("Nie udało się zatwierdzić danych demonstracyjnych"));
    CloseDatabase();
}

} // namespace demo

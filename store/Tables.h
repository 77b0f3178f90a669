#pragma once
// The seven tables: their definitions (for test and demo databases only; the
// program itself never creates a table) and every statement the program
// issues against them.

#include <QString>
#include <QStringList>

// How wide the text columns of a made database are. The program must work
// on each: the databases it meets were made by others, some of them exactly
// as wide as the values need, some with fixed-length columns.
enum class TableShape {
    // Room beyond what the program writes (every key column 34 characters).
    Wide,
    // Exactly the least widths the program's values need: snippet and schema
    // keys 34, group keys and the columns naming a group 32, titles and group
    // names 80; the host's columns as a host would make them narrow (user
    // ids 32 like the schemas' GIDA, setting keys and values and stored file
    // names 20).
    Narrowest,
    // The same widths as fixed-length CHAR columns, as older databases may
    // have them: the engine pads their values with blanks.
    NarrowestChar,
};

// CREATE TABLE statements, in an order that can be run as is.
QStringList TableDefinitions(TableShape shape = TableShape::Narrowest);

// Creates a new database (page size 8192, dialect 3) with the seven tables:
// a local file, or a file on a server by its connection string. For test
// fixtures and the host stand-in, never for the program. The connection to
// it is closed again. Throws StoreError.
void CreateDatabaseFile(const QString &fileName, const QString &userName, const QString &password,
                        TableShape shape = TableShape::Narrowest);

// The longest snippet or schema title and group name the tables hold.
inline constexpr int NameLength = 80;

// The longest user id looked up: a longer one names no user.
inline constexpr int UserIdLength = 255;

namespace Sql {

// The engine types a parameter like the column it is compared with and
// refuses a longer value, although the comparison would only find nothing.
// Where a value may be longer than the column (a schema's key against a
// snippet's group, a search pattern against the titles, a user id given at
// launch), it is cast to a text that holds it; the cast names the code page
// the values travel in.

// Snippets (KD_WYCINKI).
// The snippet list: by schema (GIDS) or by snippet group (GIDG).
QString SnippetsOfList(bool byGroup);
inline constexpr char SnippetContent[] = "select wycinek from kd_wycinki where gid=:gid";
inline constexpr char SnippetTitle[] = "select tytul from kd_wycinki where gid=:gid";
// Describes the key column (no row): how long a key can be.
inline constexpr char SnippetKeyColumn[] = "select gid from kd_wycinki where 1 is null";
inline constexpr char SnippetSchema[] = "select gids from KD_WYCINKI where gid=:gid";
// Title search; bind TitleSearchPattern(text) to :pattern, made of a text
// of at most NameLength characters: each may be escaped, and "%" stands on
// either side (2 * 80 + 2 = 162).
inline constexpr char SnippetTitleSearch[] =
    "select * from KD_WYCINKI where upper(tytul) like cast(:pattern as varchar(162) character set win1250) escape '\\'";
QString TitleSearchPattern(const QString &userText);
inline constexpr char SnippetInGroup[] = "select gid from KD_WYCINKI where (gidg=:gidg) and  gid=:gid";
inline constexpr char SnippetsTable[] = "KD_WYCINKI";
inline constexpr char UpdateSnippetContent[] = "update kd_wycinki set wycinek=:wycinek where gid=:gid";
inline constexpr char RenameSnippet[] = "update KD_WYCINKI set tytul=:tytul  where GID=:GID";
inline constexpr char AttachSnippetToGroup[] = "update KD_WYCINKI set gidg=:gidg where gid=:gid";
inline constexpr char DetachSnippet[] = "update KD_WYCINKI set gidg='' where gid=:gid";
inline constexpr char DetachSnippetGroupMembers[] = "update KD_WYCINKI set GIDG='' where GIDG=:GIDG";
inline constexpr char DeleteSnippet[] = "delete from KD_WYCINKI where GID=:GID";
inline constexpr char DeleteSnippetsOfList[] = "delete from KD_WYCINKI where GIDS=:GIDS";
inline constexpr char DeleteSnippetsOfSchema[] = "delete from KD_WYCINKI where gids=:gid";

// Changes guarded by what the user saw: a snippet's text and title change
// only while its record version (the transaction that last wrote it) is
// still the one read when it was shown; otherwise nothing changes, and the
// row is read again to tell a colleague's change from a delete.
inline constexpr char SnippetRow[] = "select tytul, wycinek, rdb$record_version from kd_wycinki where gid=:gid";
inline constexpr char SnippetVersion[] = "select tytul, rdb$record_version from kd_wycinki where gid=:gid";
inline constexpr char UpdateSnippetContentIfVersion[] =
    "update kd_wycinki set wycinek=:wycinek where gid=:gid and rdb$record_version=:version";
inline constexpr char RenameSnippetIfVersion[] =
    "update KD_WYCINKI set tytul=:tytul where GID=:GID and rdb$record_version=:version";
// Another snippet of that title in the list of a selector entry: filed under
// it (a schema, or a group in group mode) or attached to it (a group). The
// entry's key may be a schema's (34 characters), longer than a group key.
inline constexpr char SnippetTitleInList[] =
    "select first 1 gid from KD_WYCINKI where tytul=:tytul and gid<>:gid"
    " and (gids=:list or gidg=cast(:list as varchar(34) character set win1250))";

// The catalogue: every snippet's key, title, schema, group, record version
// and stored size, without its text.
inline constexpr char SnippetCatalog[] =
    "select gid, tytul, gids, gidg, rdb$record_version, octet_length(wycinek) from kd_wycinki";
// The same for one snippet.
inline constexpr char SnippetCatalogRow[] =
    "select gid, tytul, gids, gidg, rdb$record_version, octet_length(wycinek) from kd_wycinki where gid=:gid";
// The stored rich text of several snippets at once: parameters :k0 ... :k<count-1>.
QString SnippetContentsOf(int count);

// Many snippets at once, for a composition: the rows of count keys, bound
// to :k0, :k1, ... in that order. Stamps: key, title, record version and
// stored size, no text.
QString SnippetStampsOf(int count);
// Stamps and stored texts: a text of at most inlineBytes comes as a string
// inside the row (over a network a blob costs round trips of its own to open
// and read), a larger one as the blob in the last column; with inlineBytes
// 0 every text comes as its blob.
QString SnippetTextsOf(int count, int inlineBytes);
// Stamps and texts (as blobs) of every snippet whose key lies from :lo to
// :hi: a walk along the key's index, for many keys out of a library on this
// machine (the engine pays several times more for looking a key up than for
// a row it passes on a walk).
inline constexpr char SnippetTextsBetween[] =
    "select gid, tytul, rdb$record_version, octet_length(wycinek), null, wycinek "
    "from kd_wycinki where gid between :lo and :hi";
// The longest string a row may carry in place of a blob.
inline constexpr int MaxInlineBytes = 32000;

// The number of the transaction the statement runs in: higher than every
// record version committed before it.
inline constexpr char CurrentTransaction[] = "select current_transaction from rdb$database";

// What names the database whichever way it is reached: when it was created
// and its file as the engine sees it.
inline constexpr char DatabaseIdentity[] = "select mon$creation_date, mon$database_name from mon$database";

// Snippet commands: the keys "Usuń wszystkie" is about to delete, so the
// document is rebuilt only when some of them stand in the schema list.
inline constexpr char SnippetKeysOfList[] = "select gid from KD_WYCINKI where GIDS=:GIDS";

// Schemas (KD_SCHEMATY).
// Both selectors list titles and keys only: the key lists (SCHEMAT) stay in
// the database until a schema is chosen.
inline constexpr char AllSchemas[] = "select tytul, gid from kd_schematy";
// The schema-group filter; bind the group key to :gidg.
inline constexpr char SchemaTitlesOfGroup[] = "select tytul, gid from KD_SCHEMATY where gidG=:gidg";
// The title comes along to name the schema when its list cannot be read.
inline constexpr char SchemaContent[] = "select schemat, tytul from kd_schematy where gid=:gid";
inline constexpr char SchemaGroup[] = "select gidg from KD_SCHEMATY where gid=:gid";
inline constexpr char SchemasTable[] = "KD_SCHEMATY";
inline constexpr char UpdateSchemaContent[] = "update KD_SCHEMATY set GIDA=:GIDA, SCHEMAT=:SCHEMAT  where GID=:GID";
inline constexpr char RenameSchema[] = "update KD_SCHEMATY set tytul=:tytul  where GID=:GID";
inline constexpr char AttachSchemaToGroup[] = "update KD_SCHEMATY set gidg=:gidg where gid=:gid";
inline constexpr char DetachSchema[] = "update KD_SCHEMATY set gidg='' where gid=:gid";
inline constexpr char DetachSchemaGroupMembers[] = "update KD_SCHEMATY set GIDG='' where GIDG=:GIDG";
inline constexpr char DeleteSchema[] = "delete from KD_SCHEMATY where gid=:gid";
// A rename changes the title only while it is still the one the selector
// showed (a NULL title shows as an empty one).
inline constexpr char RenameSchemaIfTitle[] =
    "update KD_SCHEMATY set tytul=:tytul where GID=:GID and coalesce(tytul, '')=:seen";
inline constexpr char SchemaTitle[] = "select tytul from KD_SCHEMATY where gid=:gid";
inline constexpr char SchemaTitleTaken[] = "select first 1 gid from KD_SCHEMATY where tytul=:tytul and gid<>:gid";
// Every other schema's key list: which of them list snippets that are about
// to be deleted.
inline constexpr char OtherSchemaLists[] = "select tytul, schemat from KD_SCHEMATY where gid<>:gid";

// Snippet groups (KD_GRUPYWYC).
inline constexpr char AllSnippetGroups[] = "select * from KD_GRUPYWYC";
inline constexpr char SnippetGroupByName[] = "select gid from KD_GRUPYWYC where grupa=:grupa";
inline constexpr char InsertSnippetGroup[] = "insert into KD_GRUPYWYC (gid, grupa) values (:gid, :grupa)";
inline constexpr char RenameSnippetGroup[] = "update KD_GRUPYWYC set grupa=:grupa where GID=:GID";
inline constexpr char DeleteSnippetGroup[] = "delete from KD_GRUPYWYC where GID=:GID";

// Schema groups (KD_GRUPYSCHEM).
inline constexpr char AllSchemaGroups[] = "select * from KD_GRUPYSCHEM";
inline constexpr char SchemaGroupByName[] = "select gid from KD_GRUPYSCHEM where grupa=:grupa";
inline constexpr char InsertSchemaGroup[] = "insert into KD_GRUPYSCHEM (gid, grupa) values (:gid, :grupa)";
inline constexpr char RenameSchemaGroup[] = "update KD_GRUPYSCHEM set grupa=:grupa where gid=:gid";
inline constexpr char DeleteSchemaGroup[] = "delete from KD_GRUPYSCHEM where GID=:GID";

// Keeping templates: saving a schema's list checks, in the same transaction
// as the update, that nobody changed the stored list since it was loaded.
// The lock holds the row until the commit, so two clients cannot both pass
// the check; a client that finds the row held waits (or conflicts) and
// checks again.
inline constexpr char LockSchemaForSave[] = "select gida, schemat from KD_SCHEMATY where gid=:gid with lock";

// The host's tables.
// The user id, of at most UserIdLength characters, comes from the launch.
inline constexpr char UserStatus[] =
    "select status from uzytkownicy  where gidp=cast(:gidp as varchar(255) character set win1250) order by dataInit";
inline constexpr char SchemaRights[] = "select wartosc from ini where klucz='uprDoSchemDok'";
inline constexpr char DeleteSchemaRights[] = "delete from ini where klucz='uprDoSchemDok'";
// Bind the decimal number to :wartosc.
inline constexpr char InsertSchemaRights[] = "insert into ini (klucz, wartosc) values ('uprDoSchemDok', :wartosc)";
// Bind the upper-case file name to :nazwa.
inline constexpr char StoredFile[] = "select * from podprogramy where (nazwa=:nazwa)";

// Filling a demo database (the host stand-in).
inline constexpr char InsertUser[] = "insert into uzytkownicy (gidp, status, datainit) values (:gidp, :status, :datainit)";
inline constexpr char InsertStoredFile[] = "insert into podprogramy (nazwa, podprogram) values (:nazwa, :podprogram)";

} // namespace Sql

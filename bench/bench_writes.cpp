// Writing the library at scale, on an embedded database and over a private
// Firebird server:
//  - "Utwórz automatycznie z dokumentu" on a document of 1,500 "§" pieces:
//    from the command to the snippets stored and listed (the target: 3 s
//    embedded, 8 s on the server);
//  - the question before a schema is deleted, which names the other schemas
//    that list its snippets: every schema's key list read and searched, in a
//    library of 10,000 snippets and 1,000 schemas shaped as bench_startup
//    makes it.

#include "bench/SampleLibrary.h"
#include "editor/FormatToolBar.h"
#include "editor/RichEdit.h"
#include "schemas/SchemaComposer.h"
#include "schemas/SchemaListBox.h"
#include "schemas/SchemaQueries.h"
#include "schemas/SchemaSave.h"
#include "snippets/SnippetCommands.h"
#include "snippets/SnippetLibrary.h"
#include "snippets/SnippetListBox.h"
#include "snippets/SnippetText.h"
#include "store/Blob.h"
#include "store/SnippetRows.h"
#include "store/UnitOfWork.h"
#include "store/Tables.h"
#include "store/TextUtils.h"
#include "store/mojeDB.h"
#include "tests/common/TestDatabase.h"
#include "ui/DialogResponder.h"
#include "ui/ScriptedResponder.h"
#include "ui/TNVXComboBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextCursor>

#include <cstdio>

#include <sys/resource.h>

namespace {

constexpr int PieceCount = 1500;
constexpr int SnippetCount = 10000;
constexpr int SchemaCount = 1000;
constexpr int BigSchemaSize = 200;
const QString CutSchema = QStringLiteral("CUTDS");

double seconds(qint64 ms) { return double(ms) / 1000.0; }

// This process's processor time (the embedded engine's included), in s.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

int rowCount(const char *table)
{
    const int n = OpenQuery(QStringLiteral("select gid from ") + QLatin1String(table))->recordCount();
    CommitIfActive();
    return n;
}

// A contract of PieceCount sections: a bold "§" heading with its title and
// two paragraphs of text under it.
void writeContract(RichEdit &document)
{
    document.setReadOnly(false);
    document.clear();
    QTextCursor cursor(document.document());
    QTextCharFormat heading, body;
    heading.setFontWeight(QFont::Bold);
    const QString sentence = QStringLiteral("Strony zgodnie oświadczają, że przedmiot umowy został wydany w stanie "
                                            "przydatnym do umówionego użytku. ");
    for (int n = 1; n <= PieceCount; ++n) {
        if (n > 1)
            cursor.insertBlock();
        cursor.insertText(QStringLiteral("§ %1\tPostanowienie %1").arg(n), heading);
        cursor.insertBlock();
        cursor.insertText(QStringLiteral("Ustęp 1. ") + sentence + sentence, body);
        cursor.insertBlock();
        cursor.insertText(QStringLiteral("Ustęp 2. ") + sentence, body);
    }
}

void measureCut(const char *where, const QString &database)
{
    std::printf("\n== %s: %s\n", where, qPrintable(database));
    if (!ConnectDatabase(database, TestParameterText())) {
        std::printf("cannot connect: %s\n", qPrintable(LastConnectionFailure().reason));
        return;
    }
    ExecStatement(QStringLiteral("insert into KD_SCHEMATY (gid, tytul, gida, gidg) values (:gid, :tytul, 'devov', ' ')"),
                  {CutSchema, QStringLiteral("Umowa ramowa")});

    QWidget window;
    ScriptedResponder dialogs;
    ScopedDialogResponder useDialogs(&dialogs);
    auto *library = new SnippetLibrary(&window);
    auto *composer = new SchemaComposer(&window);
    auto *document = new RichEdit(&window);
    auto *toolBar = new FormatToolBar(&window);
    composer->setDocument(document, toolBar);
    auto *commands = new SnippetCommands(library, document, &window);
    commands->setSchemaList(
        composer->LBSchem, [composer] { return composer->ConfirmRecompose(); },
        [composer] { composer->ComposeDocument(); });
    QObject::connect(composer, &SchemaComposer::schemasLoaded, library, &SnippetLibrary::ShowSchemaSelector);
    composer->LoadSchemaList();
    library->CBWyc->SelectKey(CutSchema);
    library->CBWycSelect();

    // The part that needs no database: every piece's rich text taken.
    writeContract(*document);
    {
        QElapsedTimer clock;
        clock.start();
        qsizetype bytes = 0;
        for (const snippettext::Piece &piece : snippettext::HeadingPieces(*document->document())) {
            QTextCursor passage(document->document());
            passage.setPosition(piece.start);
            passage.setPosition(piece.start + piece.length, QTextCursor::KeepAnchor);
            bytes += snippettext::SnippetRtf(passage).size();
        }
        std::printf("the pieces' rich text alone (%lld bytes): %.3f s\n", static_cast<long long>(bytes),
                    seconds(clock.elapsed()));
    }
    for (int round = 1; round <= 2; ++round) {
        writeContract(*document);
        const int before = rowCount("KD_WYCINKI");
        dialogs.clear();
        dialogs.answerYes(); // cut the document
        dialogs.answerNo();  // no schema
        QElapsedTimer clock;
        clock.start();
        const double cpu = cpuSeconds();
        commands->Utwrzautomatyczniezdokumentu1Click();
        const qint64 ms = clock.elapsed();
        std::printf("cut of a %d-piece document, run %d: %.3f s, %.3f s of this process's processor time "
                    "(%d snippets stored, %d listed)\n",
                    PieceCount, round, seconds(ms), cpuSeconds() - cpu, rowCount("KD_WYCINKI") - before,
                    int(library->LBWyc->count()));
    }
    CloseDatabase();
}

// The library bench_startup makes: ten snippets made under each schema,
// each schema listing its own; the first schema lists the first 200
// snippets of the library.
QStringList fillLibrary()
{
    QStringList schemaKeys;
    KeyedEntries snippets;
    UnitOfWork work;
    {
        for (int s = 0; s < SchemaCount; ++s)
            schemaKeys << NewGid() + QStringLiteral("DS");
        SnippetInserter inserter;
        for (int n = 0; n < SnippetCount; ++n)
            snippets << inserter.insert(QStringLiteral("Postanowienie %1").arg(n), schemaKeys[n % SchemaCount],
                                        SampleSnippetRtf(n, n % 3 == 0));
    }
    QList<QStringList> listed(SchemaCount);
    for (int n = 0; n < SnippetCount; ++n)
        listed[n % SchemaCount] << snippets.at(n).key;
    QStringList big;
    for (int n = 0; n < BigSchemaSize; ++n)
        big << snippets.at(n).key;
    for (int s = 0; s < SchemaCount; ++s) {
        const QByteArray list = SchemaListText(s == 0 ? big : listed[s]);
        ExecStatement(QStringLiteral("insert into KD_SCHEMATY (gid, tytul, gida, gidg, schemat) "
                                     "values (:gid, :tytul, 'devov', ' ', :schemat)"),
                      {schemaKeys[s], QStringLiteral("Schemat %1").arg(s, 4, 10, QLatin1Char('0')), list},
                      QStringLiteral("SSm"));
    }
    work.commit();
    return schemaKeys;
}

// What the question before deleting a schema reads: the snippets made under
// it and every other schema's list, searched for them.
void measureDeleteQuestion(const char *where, const QString &database)
{
    std::printf("\n== %s: %s\n", where, qPrintable(database));
    if (!ConnectDatabase(database, TestParameterText())) {
        std::printf("cannot connect: %s\n", qPrintable(LastConnectionFailure().reason));
        return;
    }
    QElapsedTimer clock;
    clock.start();
    const QStringList schemas = fillLibrary();
    std::printf("library of %d snippets and %d schemas made in %.1f s\n", SnippetCount, SchemaCount,
                seconds(clock.elapsed()));
    // Schema 7's snippets: the big first schema lists three of them.
    for (const int s : {7, 500}) {
        for (int round = 1; round <= 3; ++round) {
            clock.restart();
            const QStringList going = SnippetKeysOfList(schemas[s]);
            const QStringList users = SchemasListingAny(going, schemas[s]);
            std::printf("delete question for a schema of %lld snippets, listed by %lld other schemas, run %d: "
                        "%.3f s\n",
                        static_cast<long long>(going.size()), static_cast<long long>(users.size()), round,
                        seconds(clock.elapsed()));
        }
    }
    CloseDatabase();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InstallDialogFailureReporter();
    QTemporaryDir data;

    const QString local = data.filePath(QStringLiteral("ciecie.fdb"));
    CreateTestDatabase(local);
    measureCut("embedded", local);
    const QString library = data.filePath(QStringLiteral("biblioteka.fdb"));
    CreateTestDatabase(library);
    measureDeleteQuestion("embedded", library);

    PrivateServer server;
    if (!server.start()) {
        std::printf("\nno private server: %s\n", qPrintable(server.error()));
        return 0;
    }
    const QString remote = server.connectionString(data.filePath(QStringLiteral("ciecie-serwer.fdb")));
    CreateTestDatabase(remote);
    measureCut("private server", remote);
    const QString remoteLibrary = server.connectionString(data.filePath(QStringLiteral("biblioteka-serwer.fdb")));
    CreateTestDatabase(remoteLibrary);
    measureDeleteQuestion("private server", remoteLibrary);
    ShutdownDatabase();
    server.stop();
    return 0;
}

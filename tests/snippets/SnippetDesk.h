#pragma once
// The left panel and the document as the main window wires them, for the
// snippet command tests: the library, the composer, the document, the
// toolbar and the snippet commands, with scripted dialogs, on a fresh
// database holding a small library:
//   schema S1DS "Umowa najmu" listing W1DW, W2DW; schema S2DS "Umowa o dzieło"
//   group  G1 "Najem"
//   W1DW "Strony"   under S1DS, in G1,  "§ Strony" / "Wynajmujący i Najemca"
//   W2DW "Czynsz"   under S1DS,         "§ Czynsz" / "Płatny z góry"
//   W3DW "Kaucja"   under G1 (made in group mode), "Kaucja zwrotna"
// (the keys as long as the program's, see below)

#include "editor/FormatToolBar.h"
#include "editor/RichEdit.h"
#include "schemas/SchemaComposer.h"
#include "schemas/SchemaListBox.h"
#include "snippets/SnippetCommands.h"
#include "snippets/SnippetLibrary.h"
#include "snippets/SnippetListBox.h"
#include "store/Compression.h"
#include "tests/common/KeyedEntryText.h"
#include "tests/common/TestDatabase.h"
#include "tests/editor/DocumentSummary.h"
#include "tests/schemas/LibraryRows.h"
#include "ui/ScriptedResponder.h"
#include "ui/TNVXComboBox.h"

#include <QLabel>
#include <QtTest>

// The desk's keys, as long as the program makes them (FullKey): the
// narrowest tables hold them exactly, as they hold the program's own.
inline const QString S1DS = FullKey(QStringLiteral("S1DS")), S2DS = FullKey(QStringLiteral("S2DS"));
inline const QString G1 = FullKey(QStringLiteral("G1"));
inline const QString W1DW = FullKey(QStringLiteral("W1DW")), W2DW = FullKey(QStringLiteral("W2DW")),
                     W3DW = FullKey(QStringLiteral("W3DW"));

class SnippetDesk {
public:
    // Builds the desk on the database the layer is connected to.
    SnippetDesk() : m_use(&dialogs)
    {
        library = new SnippetLibrary(&window);
        composer = new SchemaComposer(&window);
        document = new RichEdit(&window);
        document->setReadOnly(true);
        toolBar = new FormatToolBar(&window);
        composer->setDocument(document, toolBar);
        commands = new SnippetCommands(library, document, &window);
        commands->setSchemaList(
            composer->LBSchem, [this] { return composer->ConfirmRecompose(); },
            [this] { composer->ComposeDocument(); });
        commands->setRenameAllowed([this] { return renameAllowed; });
        QObject::connect(composer, &SchemaComposer::schemasLoaded, library, &SnippetLibrary::ShowSchemaSelector);
        composer->LoadSchemaList();
    }

    static void fillLibrary()
    {
        LibraryRows::insertSchema(S1DS, QStringLiteral("Umowa najmu"), LibraryRows::schemaContent({W1DW, W2DW}));
        LibraryRows::insertSchema(S2DS, QStringLiteral("Umowa o dzieło"), QByteArray());
        LibraryRows::insertSnippetGroup(G1, QStringLiteral("Najem"));
        LibraryRows::insertSnippet(W1DW, QStringLiteral("Strony"), S1DS, G1,
                                   LibraryRows::rtfOf({"\\'a7 Strony", "Wynajmuj\\'b9cy i Najemca"}));
        LibraryRows::insertSnippet(W2DW, QStringLiteral("Czynsz"), S1DS, " ",
                                   LibraryRows::rtfOf({"\\'a7 Czynsz", "P\\'b3atny z g\\'f3ry"}));
        LibraryRows::insertSnippet(W3DW, QStringLiteral("Kaucja"), G1, " ", LibraryRows::rtfOf({"Kaucja zwrotna"}));
    }

    // Chooses a selector entry as the user does.
    void chooseList(const QString &key)
    {
        QVERIFY(library->CBWyc->SelectKey(key) >= 0);
        library->CBWycSelect();
    }
    void chooseSchema(const QString &key)
    {
        QVERIFY(composer->CBSchem->SelectKey(key) >= 0);
        composer->CBSchemSelect();
    }
    // A document the user may edit, one paragraph per line.
    void writeDocument(const QStringList &lines)
    {
        document->setReadOnly(false);
        document->setPlainText(lines.join(QLatin1Char('\n')));
    }
    QStringList listed() const { return titlesOf(library->LBWyc->entries()); }
    static QStringList titlesOf(const KeyedEntries &entries)
    {
        QStringList out;
        for (const KeyedEntry &e : entries)
            out << e.title;
        return out;
    }

    QWidget window;
    ScriptedResponder dialogs;
    SnippetLibrary *library = nullptr;
    SchemaComposer *composer = nullptr;
    RichEdit *document = nullptr;
    FormatToolBar *toolBar = nullptr;
    SnippetCommands *commands = nullptr;
    bool renameAllowed = true;

private:
    ScopedDialogResponder m_use;
};

// A snippet row as stored, read back with plain SQL.
struct StoredSnippet {
    QString gid, title, gids;
    QByteArray gidg;      // the stored bytes
    QByteArray blob;      // WYCINEK as stored
    QByteArray rtf;       // inflated
    QString text;         // the rich text loaded on its own
    bool found = false;

    static StoredSnippet byTitle(const QString &title)
    {
        StoredSnippet s;
        QueryPtr q = OpenQuery(QStringLiteral("select gid, tytul, gids, gidg, wycinek from KD_WYCINKI where tytul=:t"),
                               {title});
        if (q->recordCount() == 1) {
            s.found = true;
            s.gid = StoredText(q->fieldByName("gid"));
            s.title = StoredText(q->fieldByName("tytul"));
            s.gids = StoredText(q->fieldByName("gids"));
            s.gidg = StoredBytes(q->fieldByName("gidg"));
            s.blob = q->fieldByName("wycinek").bytes();
            s.rtf = s.blob;
            InflateStream(s.rtf);
            QTextDocument doc;
            testsupport::readInto(doc, s.rtf);
            s.text = doc.toPlainText();
        }
        CommitIfActive();
        return s;
    }
};

inline int snippetCount()
{
    const int n = OpenQuery(QStringLiteral("select gid from KD_WYCINKI"))->recordCount();
    CommitIfActive();
    return n;
}

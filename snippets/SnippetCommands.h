#pragma once
// The commands that build and keep the library from the document: storing
// the selection as a new snippet or over the selected one, renaming and
// deleting snippets (SnippetCommands.cpp); cutting the whole document into
// snippets at its "§" headings (AutoSnippets.cpp); finding snippets by a part
// of their title and finding a schema entry's snippet (SnippetSearch.cpp).
//
// The commands work on the library's controls (LBWyc, CBWyc, REWyc) and on
// the document. The schema list belongs to the composer: the main window
// hands it over with the composer's two calls, so that a command that
// changes the list or rebuilds the document first asks whether edits may be
// lost (mayRecompose) and then rebuilds it (compose).

#include "ui/KeyedEntry.h"

#include <QObject>

#include <functional>
#include <optional>

class KeyedListBox;
class QTextCursor;
class RichEdit;
class SnippetLibrary;

class SnippetCommands : public QObject {
    Q_OBJECT
public:
    SnippetCommands(SnippetLibrary *library, RichEdit *document, QObject *parent = nullptr);

    void setSchemaList(KeyedListBox *list, std::function<bool()> mayRecompose, std::function<void()> compose);
    // Whether the rename's menu item is enabled; the rename does nothing
    // otherwise, whichever way it is started (menu, double click, Enter).
    void setRenameAllowed(std::function<bool()> allowed) { m_renameAllowed = std::move(allowed); }

    // Stores the document's selection as a new snippet named name, filed
    // under the selector's entry, and lists it; with alsoToSchema it is
    // appended to the schema list as well (the document is not rebuilt).
    // A failure is shown in the plain message box ("Błąd: " and why), and
    // nothing is stored or listed; the result is then empty.
    std::optional<KeyedEntry> CreateSnippetFromSelection(const QString &name, bool alsoToSchema);

public slots:
    void ZapamitajjakonowyWycinekClick();
    void ZmienWycinekClick();
    void ZmienazweWycinkaClick();
    void UsunWycinekClick();
    void UsuwszystkieWycinkiClick();
    void Utwrzautomatyczniezdokumentu1Click();
    void Znajdwycinek1Click();
    void Znajdwycinekzeschematu1Click();

private:
    // Stores the selected passage of cursor as a new snippet and lists it in
    // LBWyc; shows a failure and gives nothing back.
    std::optional<KeyedEntry> storePassage(const QTextCursor &passage, const QString &name);
    QString selectorKey() const;
    bool schemaListHolds(const QStringList &keys) const;
    // Takes the snippet out of the lists that show it.
    void forgetSnippet(const QString &key);

    SnippetLibrary *m_library;
    RichEdit *m_document;
    KeyedListBox *m_schemaList = nullptr;
    std::function<bool()> m_mayRecompose;
    std::function<void()> m_compose;
    std::function<bool()> m_renameAllowed;
};

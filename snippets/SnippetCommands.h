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

#include "snippets/SnippetText.h"
#include "store/SnippetRows.h"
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

    // What the commands say when a colleague has changed or deleted a snippet
    // since the user saw it, and before a second snippet of one name.
    static QString ChangedQuestion(const QString &title);
    static QString GoneMessage(const QString &title);
    static QString SameNameQuestion();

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
    // Says that a colleague deleted the snippet and takes it off the list.
    void snippetGone(const KeyedEntry &entry);
    // The version of the snippet the user saw: the preview's, else read now;
    // empty (and said) when the snippet is gone.
    std::optional<qint64> seenVersion(const KeyedEntry &entry);
    // Stores a change guarded by the version the user saw. When a colleague
    // changed the snippet since, asks whether to store it anyway, and again
    // should it change once more while the question is open; no row is held
    // while asking. True when it was stored.
    bool storeGuarded(const KeyedEntry &entry, qint64 version,
                      const std::function<GuardedChange(qint64 version)> &change);
    // Whether another snippet of the list shown, or of the selector's entry,
    // has this title; if so asks whether to store it anyway. True to go on.
    bool mayTakeName(const QString &title, const QString &exceptKey);
    // The automatic cut's pieces stored in one unit of work, with the
    // progress box: all of them, or (stopped, or a failure shown) none.
    std::optional<KeyedEntries> storePieces(const QList<snippettext::Piece> &pieces);

    SnippetLibrary *m_library;
    RichEdit *m_document;
    KeyedListBox *m_schemaList = nullptr;
    std::function<bool()> m_mayRecompose;
    std::function<void()> m_compose;
    std::function<bool()> m_renameAllowed;
};

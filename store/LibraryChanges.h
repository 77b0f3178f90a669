#pragma once
// Tells whoever keeps something derived from the snippet library (the search
// index, a cache) that this program has changed snippets, once the change is
// committed. The typed calls that change snippet rows note it; the unit of
// work that commits them announces it; a unit that rolls back forgets it.
// Changes made by other clients are not told here: those are found by
// comparing catalogues (store/SnippetCatalog.h).

#include <QObject>

class LibraryChanges : public QObject {
    Q_OBJECT
public:
    static LibraryChanges &instance();

    // A typed call changed snippet rows in the open unit of work.
    static void noteSnippetsChanged();
    // The unit of work committed (announces what was noted) or rolled back.
    static void committed();
    static void rolledBack();

signals:
    // Emitted on the thread of the shared connection after the commit.
    void snippetsChanged();

private:
    LibraryChanges() = default;
    bool m_pending = false;
};

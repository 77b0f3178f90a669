#pragma once
// One snippet as the index keeps it (search/SnippetDocument.h) and a search
// gives it back.

#include <QString>

namespace search {

struct IndexedSnippet {
    QString key;
    QString title;
    QString schemaKey;        // GIDS
    QString groupKey;         // GIDG, empty for none
    qint64 recordVersion = 0; // the catalogue's, when it was indexed
    QString text;             // plain text; empty when it could not be read
    bool textLeftOut = false; // too large or unreadable: indexed by its title alone
};

} // namespace search

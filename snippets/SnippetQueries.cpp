/*
 * Maps each browsing mode to its store read; of the two selector reads, only the schema read is
 * wrapped here in its own commit guard.
 */
#include "snippets/SnippetQueries.h"

#include "store/GroupRows.h"
#include "store/SchemaRows.h"
#include "store/mojeDB.h"

KeyedEntries SelectorEntries(BrowseMode mode)
{
    if (mode == BrowseMode::ByGroup)
        return GroupEntries(GroupKind::Snippets);
    CommitOnScopeExit commit;
    return AllSchemaEntries();
}

KeyedEntries SnippetEntries(BrowseMode mode, const QString &selectorKey)
{
    return SnippetEntriesOfList(mode == BrowseMode::ByGroup, selectorKey);
}

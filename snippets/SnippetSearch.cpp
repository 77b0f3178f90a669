// Finding snippets: by a part of their title, and the snippet behind an
// entry of the schema list.

#include "snippets/SnippetCommands.h"

#include "snippets/SnippetLibrary.h"
#include "snippets/SnippetListBox.h"
#include "snippets/SnippetText.h"
#include "store/SnippetRows.h"
#include "store/Tables.h"
#include "ui/KeyedListBox.h"
#include "ui/TNVXComboBox.h"
#include "ui/mojeDialog.h"

void SnippetCommands::Znajdwycinek1Click()
{
    QString fragment;
    // A fragment of blanks only ends the command before anything in the library is cleared.
    AskForText(QStringLiteral("Fragment nazwy wycinka:"), QString(), NameLength, fragment);
    if (fragment.trimmed().isEmpty())
        return;
    // The found snippets come from any schema or group: no selector entry
    // stands for them.
    m_library->CBWyc->setCurrentIndex(-1);
    m_library->CBWyc->userHint.clear();
    // The list is emptied before the search, so a failed read or no match leaves it empty.
    m_library->LBWyc->clear();
    const KeyedEntries found = SnippetsWithTitleLike(fragment);
    if (found.isEmpty())
        WarnAndAbort(QStringLiteral("Nie znaleziono wycinków"));
    m_library->LBWyc->fill(found, QString());
}

void SnippetCommands::Znajdwycinekzeschematu1Click()
{
    const KeyedEntry entry = m_schemaList ? m_schemaList->selectedEntry() : KeyedEntry();
    // With no schema list, or no entry selected in it, the key is empty and the command warns.
    if (entry.key.isEmpty())
        WarnAndAbort(QStringLiteral("Nie wskazano wycinka"));
    const QString schemaKey = SchemaKeyOfSnippet(entry.key);
    // The snippet is looked for under its schema, so group mode is left first; that switch refills
    // the selector with schemas.
    if (m_library->mode() == BrowseMode::ByGroup)
        m_library->Wybierajwgschematw1Click();
    // An empty schema key leaves the selector without a choice, so CBWycSelect clears the list and
    // lists nothing.
    if (schemaKey.isEmpty())
        m_library->CBWyc->setCurrentIndex(-1);
    else
        m_library->CBWyc->SelectKey(schemaKey);
    m_library->CBWycSelect();

    SnippetListBox *list = m_library->LBWyc;
    // Title and key are compared trimmed on both sides. The first match is selected, scrolled into
    // view and shown in the preview, and the search stops there.
    for (int row = 0; row < list->count(); ++row) {
        const KeyedEntry listed = list->entryAt(row);
        if (listed.title.trimmed() == entry.title.trimmed() && listed.key.trimmed() == entry.key.trimmed()) {
            list->selectRow(row);
            list->scrollToItem(list->item(row));
            m_library->LBWycMouseDown();
            break;
        }
    }
}

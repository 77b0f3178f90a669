#include "snippets/SnippetCommands.h"

#include "editor/RichEdit.h"
#include "snippets/SnippetLibrary.h"
#include "snippets/SnippetListBox.h"
#include "snippets/SnippetQueries.h"
#include "snippets/SnippetText.h"
#include "store/Failure.h"
#include "store/SnippetRows.h"
#include "store/Tables.h"
#include "ui/KeyedListBox.h"
#include "ui/TNVXComboBox.h"
#include "ui/mojeDialog.h"

SnippetCommands::SnippetCommands(SnippetLibrary *library, RichEdit *document, QObject *parent)
    : QObject(parent), m_library(library), m_document(document)
{
}

void SnippetCommands::setSchemaList(KeyedListBox *list, std::function<bool()> mayRecompose,
                                    std::function<void()> compose)
{
    m_schemaList = list;
    m_mayRecompose = std::move(mayRecompose);
    m_compose = std::move(compose);
}

QString SnippetCommands::selectorKey() const { return m_library->CBWyc->SelectedKey(); }

bool SnippetCommands::schemaListHolds(const QStringList &keys) const
{
    if (!m_schemaList)
        return false;
    for (const QString &key : keys)
        if (m_schemaList->rowOfKey(key) >= 0)
            return true;
    return false;
}

std::optional<KeyedEntry> SnippetCommands::CreateSnippetFromSelection(const QString &name, bool alsoToSchema)
{
    const std::optional<KeyedEntry> entry = storePassage(m_document->textCursor(), name);
    if (entry && alsoToSchema && m_schemaList)
        m_schemaList->appendEntry(*entry);
    return entry;
}

std::optional<KeyedEntry> SnippetCommands::storePassage(const QTextCursor &passage, const QString &name)
{
    KeyedEntry entry;
    try {
        entry = InsertSnippet(snippettext::StoredTitle(name), selectorKey(), snippettext::SnippetRtf(passage));
    } catch (const StoreError &error) {
        ShowPlainMessage(QStringLiteral("Błąd: ") + u'\r' + error.text());
        return std::nullopt;
    }
    m_library->LBWyc->addEntry(entry);
    return entry;
}

void SnippetCommands::ZapamitajjakonowyWycinekClick()
{
    if (selectorKey().isEmpty())
        WarnAndAbort(QStringLiteral("Nie określono grupy wycinków"));
    if (m_document->selLength() == 0)
        WarnAndAbort(QStringLiteral("Nie wybrano wycinka"));
    const QString proposal =
        snippettext::ProposedName(*m_document->document(), m_document->selStart(), m_document->selLength());
    QString name;
    AskForText(QStringLiteral("nazwa wycinka: "), proposal, NameLength, name);
    // A title of blanks would be stored empty: a row nobody can read.
    if (name.trimmed().isEmpty())
        return;
    CreateSnippetFromSelection(name, false);
}

void SnippetCommands::ZmienWycinekClick()
{
    if (selectorKey().isEmpty())
        WarnAndAbort(QStringLiteral("Nie określono grupy wycinków"));
    if (m_document->selLength() == 0)
        WarnAndAbort(QStringLiteral("Nie wybrano wycinka"));
    const QString key = m_library->LBWyc->selectedKey();
    if (key.isEmpty())
        WarnAndAbort(QStringLiteral("Nie wskazano wycinka"));
    UpdateSnippetText(key, snippettext::SnippetRtf(m_document->textCursor()));
    // The preview shows the selected snippet: show its new text.
    m_library->LBWycMouseDown();
    ShowNotice(QStringLiteral("Zmieniono wycinek"), 0.5);
}

void SnippetCommands::ZmienazweWycinkaClick()
{
    if (m_renameAllowed && !m_renameAllowed())
        return;
    const KeyedEntry entry = m_library->LBWyc->selectedEntry();
    if (entry.key.isEmpty())
        WarnAndAbort(QStringLiteral("Nie wskazano wycinka"));
    QString answer;
    AskForText(QStringLiteral("Nowa nazwa wycinka:"), entry.title, NameLength, answer);
    const QString title = snippettext::StoredTitle(answer);
    if (title.isEmpty())
        return;
    RenameSnippet(entry.key, title);
    // The list shows the title as stored, in its sorted place, still selected.
    m_library->LBWyc->removeKey(entry.key);
    m_library->LBWyc->selectRow(m_library->LBWyc->addEntry({title, entry.key}));
    if (m_schemaList)
        m_schemaList->renameKey(entry.key, title);
    ShowNotice(QStringLiteral("Zmieniono nazwę wycinka"), 0.5);
}

void SnippetCommands::forgetSnippet(const QString &key)
{
    m_library->LBWyc->removeKey(key);
    m_library->LBWyc->selectRow(-1);
    m_library->REWyc->clear();
}

// The document is rebuilt only when the snippet stands in the schema list:
// otherwise it holds none of its text, and a rebuild would only throw away
// what the user has done to it.
void SnippetCommands::UsunWycinekClick()
{
    const QString key = m_library->LBWyc->selectedKey();
    if (key.isEmpty())
        WarnAndAbort(QStringLiteral("Nie wskazano wycinka"));
    const bool inDocument = schemaListHolds({key});
    if (inDocument && m_mayRecompose && !m_mayRecompose())
        return;
    DeleteSnippet(key);
    forgetSnippet(key);
    if (inDocument && m_compose)
        m_compose();
}

void SnippetCommands::UsuwszystkieWycinkiClick()
{
    if (m_library->LBWyc->count() == 0)
        return;
    const QString key = selectorKey();
    if (key.isEmpty())
        WarnAndAbort(QStringLiteral("Nie wybrano grupy wycinków"));
    if (!AskYesNo(QStringLiteral("Usunąć BEZPOWROTNIE wycinki z wybranej grupy ?")))
        return;
    const bool inDocument = schemaListHolds(SnippetKeysOfList(key));
    if (inDocument && m_mayRecompose && !m_mayRecompose())
        return;
    DeleteSnippetsOfList(key);
    // In group mode the statement takes the snippets made under the group,
    // not those attached to it: the reload shows what is left.
    m_library->CBWycSelect();
    if (m_library->LBWyc->selectedKey().isEmpty())
        m_library->REWyc->clear();
    if (inDocument && m_compose)
        m_compose();
}

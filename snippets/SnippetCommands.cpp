#include "snippets/SnippetCommands.h"

#include "editor/RichEdit.h"
#include "snippets/SnippetLibrary.h"
#include "snippets/SnippetListBox.h"
#include "snippets/SnippetQueries.h"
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

QString SnippetCommands::ChangedQuestion(const QString &title)
{
    return QStringLiteral("Wycinek ") + title
           + QStringLiteral(" został zmieniony przez innego użytkownika po wczytaniu. Zapisać mimo to?");
}

QString SnippetCommands::GoneMessage(const QString &title)
{
    return QStringLiteral("Wycinek ") + title + QStringLiteral(" został usunięty przez innego użytkownika.");
}

QString SnippetCommands::SameNameQuestion()
{
    return QStringLiteral("Wycinek o tej nazwie już istnieje. Zapisać mimo to?");
}

bool SnippetCommands::mayTakeName(const QString &title, const QString &exceptKey)
{
    bool taken = false;
    for (const KeyedEntry &listed : m_library->LBWyc->entries())
        taken = taken || (listed.key != exceptKey && listed.title == title);
    // A colleague may have added one since the list was read.
    taken = taken || SnippetTitleTaken(selectorKey(), title, exceptKey);
    return !taken || AskYesNo(SameNameQuestion());
}

void SnippetCommands::ZapamitajjakonowyWycinekClick()
{
    if (selectorKey().isEmpty())
        WarnAndAbort(QStringLiteral("Nie określono grupy wycinków"));
    if (m_document->selLength() == 0)
        WarnAndAbort(QStringLiteral("Nie wybrano wycinka"));
    const QString proposal =
        snippettext::ProposedName(*m_document->document(), m_document->selStart(), m_document->selLength());
    // A title of blanks would be stored empty: a row nobody can read.
    const QString name = AskForName(QStringLiteral("nazwa wycinka: "), proposal);
    if (name.isEmpty() || !mayTakeName(name, QString()))
        return;
    CreateSnippetFromSelection(name, false);
}

void SnippetCommands::snippetGone(const KeyedEntry &entry)
{
    MessageDialog(GoneMessage(entry.title), MessageKind::Warning, MbOK);
    forgetSnippet(entry.key);
}

std::optional<qint64> SnippetCommands::seenVersion(const KeyedEntry &entry)
{
    if (const std::optional<qint64> shown = m_library->shownVersion(entry.key))
        return shown;
    // The preview could not read it: what the row holds now is what the
    // user is acting on.
    const SnippetRow row = ReadSnippetRow(entry.key);
    if (!row.found) {
        snippetGone(entry);
        return std::nullopt;
    }
    return row.version;
}

bool SnippetCommands::storeGuarded(const KeyedEntry &entry, qint64 version,
                                   const std::function<GuardedChange(qint64 version)> &change)
{
    for (;;) {
        const GuardedChange done = change(version);
        switch (done.outcome) {
        case GuardedChange::Updated:
            m_library->noteVersion(entry.key, done.version);
            return true;
        case GuardedChange::Gone:
            snippetGone(entry);
            return false;
        case GuardedChange::Changed:
            // Asked with no row held; Yes stores over what the colleague
            // stored, unless it changes again meanwhile.
            if (!AskYesNo(ChangedQuestion(entry.title)))
                return false;
            version = done.version;
            break;
        }
    }
}

void SnippetCommands::ZmienWycinekClick()
{
    if (selectorKey().isEmpty())
        WarnAndAbort(QStringLiteral("Nie określono grupy wycinków"));
    if (m_document->selLength() == 0)
        WarnAndAbort(QStringLiteral("Nie wybrano wycinka"));
    const KeyedEntry entry = m_library->LBWyc->selectedEntry();
    if (entry.key.isEmpty())
        WarnAndAbort(QStringLiteral("Nie wskazano wycinka"));
    const std::optional<qint64> version = seenVersion(entry);
    if (!version)
        return;
    const QByteArray rtf = snippettext::SnippetRtf(m_document->textCursor());
    if (!storeGuarded(entry, *version,
                      [&](qint64 seen) { return UpdateSnippetTextIfVersion(entry.key, rtf, seen); }))
        return;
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
    // Taken before the prompt: a colleague's rename while the user types is
    // a change the user has not seen.
    const std::optional<qint64> version = seenVersion(entry);
    if (!version)
        return;
    const QString title = AskForName(QStringLiteral("Nowa nazwa wycinka:"), entry.title);
    if (title.isEmpty() || !mayTakeName(title, entry.key))
        return;
    if (!storeGuarded(entry, *version, [&](qint64 seen) { return RenameSnippetIfVersion(entry.key, title, seen); }))
        return;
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
    const KeyedEntry entry = m_library->LBWyc->selectedEntry();
    const QString key = entry.key;
    if (key.isEmpty())
        WarnAndAbort(QStringLiteral("Nie wskazano wycinka"));
    const bool inDocument = schemaListHolds({key});
    if (inDocument && m_mayRecompose && !m_mayRecompose())
        return;
    if (DeleteSnippet(key) == 0)
        snippetGone(entry); // a colleague was first: said, and off the list all the same
    else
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

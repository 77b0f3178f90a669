#include "schemas/SchemaCommands.h"

#include "schemas/SchemaComposer.h"
#include "schemas/SchemaGroups.h"
#include "schemas/SchemaListBox.h"
#include "schemas/SchemaQueries.h"
#include "schemas/SchemaSave.h"
#include "store/Failure.h"
#include "store/SchemaRows.h"
#include "store/SnippetRows.h"
#include "store/Tables.h"
#include "store/UnitOfWork.h"
#include "ui/KeyedEntry.h"
#include "ui/TNVXComboBox.h"
#include "ui/mojeDialog.h"


namespace {
constexpr double kNoticeSeconds = 0.5;
const QString kNoSchemaChosen = QStringLiteral("Nie wybrano schematu");
} // namespace

SchemaCommands::SchemaCommands(SchemaComposer *composer, SchemaGroups *groups, QObject *parent)
    : QObject(parent), m_composer(composer), m_groups(groups)
{
}

QString SchemaCommands::ChangedQuestion(const QString &title, const QString &changedBy)
{
    return QStringLiteral("Schemat ") + title + QStringLiteral(" został zmieniony przez ") + changedBy
           + QStringLiteral(" po wczytaniu. Zapisać mimo to?");
}

QString SchemaCommands::OtherSchemaQuestion(const QString &listTitle, const QString &schemaTitle)
{
    return QStringLiteral("Lista pochodzi ze schematu ") + listTitle + QStringLiteral(". Zapisać ją w schemacie ")
           + schemaTitle + u'?';
}

void SchemaCommands::enableSelectors(bool enabled)
{
    m_composer->CBSchem->setEnabled(enabled);
    if (m_snippets.selector)
        m_snippets.selector->setEnabled(enabled);
}

QString SchemaCommands::GoneMessage(const QString &title)
{
    return QStringLiteral("Schemat ") + title + QStringLiteral(" został usunięty przez innego użytkownika.");
}

QString SchemaCommands::RenamedQuestion(const QString &title)
{
    return QStringLiteral("Schemat ") + title
           + QStringLiteral(" został zmieniony przez innego użytkownika po wczytaniu. Zapisać mimo to?");
}

QString SchemaCommands::SameNameQuestion() { return QStringLiteral("Schemat o tej nazwie już istnieje. Zapisać mimo to?"); }

QString SchemaCommands::DeleteQuestion(const QString &title, qsizetype snippets, const QStringList &usedIn)
{
    if (usedIn.isEmpty())
        return QStringLiteral("Usunąć schemat ") + title + QStringLiteral(" wraz z przypisanymi wycinkami ?");
    const QString where = ListedNames(usedIn, 5);
    return QStringLiteral("Usunąć schemat ") + title + QStringLiteral(" wraz z %1 przypisanymi wycinkami? ").arg(snippets)
           + QStringLiteral("Wycinki są używane także w schematach: ") + where;
}

bool SchemaCommands::mayTakeName(const QString &title, const QString &exceptKey)
{
    return !SchemaTitleTaken(title, exceptKey) || AskYesNo(SameNameQuestion());
}

// No other entry takes the gone one's place as chosen: a later command
// would act on a schema the user never chose.
// In the selectors' order, so the names are found where the user looks.
QStringList SchemaCommands::schemasListing(const QStringList &snippetKeys, const QString &exceptKey)
{
    KeyedEntries schemas;
    for (const QString &title : SchemasListingAny(snippetKeys, exceptKey))
        schemas << KeyedEntry{title, QString()};
    SortKeyedEntries(schemas);
    QStringList titles;
    for (const KeyedEntry &schema : std::as_const(schemas))
        titles << schema.title;
    return titles;
}

void SchemaCommands::forgetSchema(const QString &key)
{
    enableSelectors(false);
    TNVXComboBox *schemas = m_composer->CBSchem;
    const bool wasChosen = schemas->SelectedKey() == key;
    schemas->RemoveKey(key);
    if (wasChosen)
        schemas->setCurrentIndex(-1);
    schemas->userHint.clear();
    TNVXComboBox *snippets = m_snippets.listsSchemas && m_snippets.listsSchemas() ? m_snippets.selector : nullptr;
    const bool listedItsSnippets = snippets && snippets->SelectedKey() == key;
    if (snippets)
        snippets->RemoveKey(key);
    if (listedItsSnippets)
        snippets->setCurrentIndex(-1);
    enableSelectors(true);
    if (listedItsSnippets && m_snippets.reloadList)
        m_snippets.reloadList();
}

void SchemaCommands::ZapamitajjakonowySchematClick()
{
    const QString name = AskForName(QStringLiteral("Nazwa schematu: "), QString());
    if (name.isEmpty() || !mayTakeName(name, QString()))
        return;
    KeyedEntry entry;
    try {
        entry = InsertSchema(name, SchemaListText(m_composer->LBSchem->keys()), userId());
    } catch (const StoreError &error) {
        ShowPlainMessage(QStringLiteral("Błąd: ") + u'\r' + error.text());
        return;
    }
    enableSelectors(false);
    if (m_snippets.selector && m_snippets.listsSchemas && m_snippets.listsSchemas())
        m_snippets.selector->AddEntry(entry);
    // A filtered selector is read again: it does not list the new schema,
    // which belongs to no group yet.
    if (m_groups && m_groups->filterShown())
        m_groups->LoadSchemaSelector();
    else
        m_composer->CBSchem->AddEntry(entry);
    enableSelectors(true);
    ShowNotice(QStringLiteral("Zapamiętano schemat"), kNoticeSeconds);
}

// Stores the list over the chosen schema. Asks first when that would throw
// away work the user has not seen: the list came from another schema (the
// user chose this one and kept the list), or somebody saved this schema
// after its list was loaded. Yes stores the list; No stores nothing.
void SchemaCommands::ZmienSchematClick()
{
    if (m_composer->LBSchem->count() == 0)
        WarnAndAbort(QStringLiteral("Schemat nie został zdefiniowany"));
    const KeyedEntry chosen = m_composer->CBSchem->SelectedEntry();
    if (chosen.key.isEmpty())
        WarnAndAbort(kNoSchemaChosen);
    const QByteArray text = SchemaListText(m_composer->LBSchem->keys());

    const SchemaComposer::ListOrigin origin = m_composer->listOrigin();
    std::optional<QByteArray> expected;
    if (origin.key == chosen.key)
        expected = origin.fingerprint;
    else if (!origin.key.isEmpty() && !AskYesNo(OtherSchemaQuestion(origin.title, chosen.title)))
        return;

    SchemaSave saved = SaveSchemaList(chosen.key, text, userId(), expected);
    // Asked with no row held. Yes saves over the list that was found, and is
    // asked again should another save come while the question is open.
    while (saved.outcome == SchemaSave::Changed) {
        if (!AskYesNo(ChangedQuestion(chosen.title, saved.changedBy)))
            return;
        saved = SaveSchemaList(chosen.key, text, userId(), saved.storedFingerprint);
    }
    if (saved.outcome == SchemaSave::Missing)
        WarnAndAbort(QStringLiteral("Schemat ") + chosen.title
                     + QStringLiteral(" został usunięty z bazy; lista nie została zapisana."));
    if (saved.outcome != SchemaSave::Saved)
        return;
    // The list on screen is now what the schema holds.
    m_composer->setListOrigin({chosen.key, chosen.title, SchemaListFingerprint(text)});
    ShowNotice(QStringLiteral("Zmieniono schemat"), kNoticeSeconds);
}

void SchemaCommands::ZmienazweSchematuClick()
{
    if (m_renameAllowed && !m_renameAllowed())
        return;
    TNVXComboBox *schemas = m_composer->CBSchem;
    const KeyedEntry chosen = schemas->SelectedEntry();
    if (chosen.key.isEmpty())
        WarnAndAbort(kNoSchemaChosen);
    const QString name = AskForName(QStringLiteral("Nowa nazwa schematu:"), chosen.title);
    if (name.isEmpty() || !mayTakeName(name, chosen.key))
        return;
    // Checked against the title the selector showed, which the user meant to
    // replace: a colleague's rename since is not overwritten unasked.
    QString seen = chosen.title;
    for (;;) {
        const SchemaRename renamed = RenameSchemaIfTitle(chosen.key, name, seen);
        if (renamed.outcome == SchemaRename::Renamed)
            break;
        if (renamed.outcome == SchemaRename::Gone) {
            MessageDialog(GoneMessage(chosen.title), MessageKind::Warning, MbOK);
            forgetSchema(chosen.key);
            return;
        }
        if (!AskYesNo(RenamedQuestion(chosen.title)))
            return;
        seen = renamed.title;
    }
    enableSelectors(false);
    schemas->RenameKey(chosen.key, name);
    schemas->userHint = schemas->SelectedText();
    if (m_snippets.selector && m_snippets.listsSchemas && m_snippets.listsSchemas())
        m_snippets.selector->RenameKey(chosen.key, name);
    SchemaComposer::ListOrigin origin = m_composer->listOrigin();
    if (origin.key == chosen.key) {
        origin.title = name;
        m_composer->setListOrigin(origin);
    }
    enableSelectors(true);
    ShowNotice(QStringLiteral("Zmieniono nazwę schematu"), kNoticeSeconds);
}

void SchemaCommands::UsunSchematClick()
{
    TNVXComboBox *schemas = m_composer->CBSchem;
    const KeyedEntry chosen = schemas->SelectedEntry();
    if (chosen.key.isEmpty())
        WarnAndAbort(kNoSchemaChosen);
    // Asked with nothing held; the schema and the snippets made under it then
    // go together or not at all. Should a colleague make or delete one of
    // those snippets while the question is open, it is asked again.
    for (;;) {
        const QStringList going = SnippetKeysOfList(chosen.key);
        if (!AskYesNo(DeleteQuestion(chosen.title, going.size(), schemasListing(going, chosen.key))))
            return;
        const SchemaDelete deleted = DeleteSchemaWithSnippets(chosen.key, going.size());
        if (deleted == SchemaDelete::Deleted)
            break;
        if (deleted == SchemaDelete::Missing) {
            // A colleague was first: nothing was deleted here, nothing is
            // said to have been; the list on screen stays.
            MessageDialog(GoneMessage(chosen.title), MessageKind::Warning, MbOK);
            forgetSchema(chosen.key);
            return;
        }
    }
    schemas->setEnabled(false);
    schemas->RemoveKey(chosen.key);
    schemas->userHint.clear();
    schemas->setEnabled(true);
    if (m_snippets.listsSchemas && m_snippets.listsSchemas() && m_snippets.refillWithSchemas)
        m_snippets.refillWithSchemas();
    if (m_snippets.reloadList)
        m_snippets.reloadList();
    // The document keeps its text until the next composition.
    m_composer->LBSchem->clear();
    m_composer->setListOrigin({});
    ShowNotice(QStringLiteral("Usunięto schemat"), kNoticeSeconds);
}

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

void SchemaCommands::ZapamitajjakonowySchematClick()
{
    QString name;
    AskForText(QStringLiteral("Nazwa schematu: "), QString(), NameLength, name);
    if (name.isEmpty())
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
    if (saved.outcome == SchemaSave::Changed) {
        if (!AskYesNo(ChangedQuestion(chosen.title, saved.changedBy)))
            return;
        saved = SaveSchemaList(chosen.key, text, userId(), std::nullopt);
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
    QString name;
    AskForText(QStringLiteral("Nowa nazwa schematu:"), chosen.title, NameLength, name);
    if (name.trimmed().isEmpty())
        return;
    RenameSchema(chosen.key, name.trimmed());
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
    if (!AskYesNo(QStringLiteral("Usunąć schemat ") + chosen.title + QStringLiteral(" wraz z przypisanymi wycinkami ?")))
        return;
    // The schema and the snippets made under it go together or not at all.
    {
        UnitOfWork work;
        DeleteSchema(chosen.key);
        DeleteSnippetsOfSchema(chosen.key);
        work.commit();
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

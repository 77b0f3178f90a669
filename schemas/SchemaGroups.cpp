/*
 * Drives the filter of the schema selector and the group commands of the menu. SchemaGroupGid and
 * SchemaGroupName hold the filter. The commands that set or clear the key end in
 * LoadSchemaSelector, which empties and refills the selector, sets its caption, and derives
 * m_filterShown from the key before showFilter re-checks the radio pair. The chooser dialog is
 * made on first use and is refilled by LoadSchemaGroupChoices before each modal show, both for
 * picking the filter and for assigning a schema to a group. A rename updates the caption in place
 * without refilling.
 */
#include "schemas/SchemaGroups.h"

#include "schemas/UnitGrupySchem.h"
#include "store/GroupRows.h"
#include "store/SchemaRows.h"
#include "store/mojeDB.h"
#include "store/Tables.h"
#include "ui/GroupPrompt.h"
#include "ui/TNVXComboBox.h"
#include "ui/mojeDialog.h"

#include <QAction>
#include <QLabel>

namespace {
// Warning shown by rename and delete when no group is in force as the filter.
const QString kNoGroupChosen = QStringLiteral("Nie wybrano grupy schematów");

// The schemas for the selector: all of them, or one group's.
KeyedEntries selectorEntries(const QString &groupKey)
{
    // An empty key means no filter, so every schema is listed; AllSchemaEntries is read under a
    // CommitOnScopeExit, so the shared transaction is committed as this returns.
    if (!groupKey.isEmpty())
        return SchemaEntriesOfGroup(groupKey);
    CommitOnScopeExit commit;
    return AllSchemaEntries();
}
} // namespace

SchemaGroups::SchemaGroups(TNVXComboBox *selector, QLabel *label, QWidget *dialogParent)
    : QObject(dialogParent), m_selector(selector), m_label(label), m_dialogParent(dialogParent)
{
}

// Made with m_dialogParent as parent unless setChooser supplied one; later calls return the same
// dialog.
TFormGrupySchem *SchemaGroups::chooser()
{
    if (!m_chooser)
        m_chooser = new TFormGrupySchem(m_dialogParent);
    return m_chooser;
}

void SchemaGroups::setFilterItems(QAction *all, QAction *group)
{
    m_allItem = all;
    m_groupItem = group;
    showFilter();
}

// Does nothing until setFilterItems has given both actions; the group item is checked while a
// filter is in force, otherwise the all item.
void SchemaGroups::showFilter()
{
    if (m_allItem && m_groupItem)
        (m_filterShown ? m_groupItem : m_allItem)->setChecked(true);
}

// E.g. key "7" with name Rachunki gives Schematy "Rachunki"; an empty key gives Schematy whatever
// the name is.
QString SchemaGroups::SelectorCaption(const QString &groupKey, const QString &groupName)
{
    if (groupKey.isEmpty())
        return QStringLiteral("Schematy");
    return QStringLiteral("Schematy \"") + groupName + u'"';
}

void SchemaGroups::LoadSchemaSelector()
{
    // Emptied first: a failed read below leaves no entry of the former filter.
    m_selector->setEnabled(false);
    m_selector->Clear();
    m_selector->setEnabled(true);
    // The radio state follows the key, not the name, so a group whose name is empty still counts
    // as a filter.
    m_filterShown = !SchemaGroupGid.isEmpty();
    showFilter();
    m_label->setText(SelectorCaption(SchemaGroupGid, SchemaGroupName));
    m_label->adjustSize();
    m_selector->setAccessibleName(m_label->text());
    // Nothing is selected after a refill, so the hint has nothing to show.
    m_selector->userHint.clear();
    // The entries come last, after the selector was emptied and the caption set for the new
    // filter.
    m_selector->SetEntries(selectorEntries(SchemaGroupGid));
}

void SchemaGroups::LoadSchemaGroupChoices()
{
    // The same combo box serves both the filter choice and the schema assignment, so its contents
    // are rebuilt each time before the chooser shows.
    TNVXComboBox *choices = chooser()->CBGrupySchem;
    // Read first: a failed read ends the command before the chooser shows.
    const KeyedEntries groups = GroupEntries(GroupKind::Schemas);
    choices->setEnabled(false);
    choices->SetEntries(groups);
    choices->setEnabled(true);
}

void SchemaGroups::WybierajzwszystkichSchem1Click()
{
    // Triggering the menu item may have toggled the radio pair; showFilter first puts it back to
    // the filter in force, and LoadSchemaSelector below sets it for the new one.
    showFilter();
    SchemaGroupGid.clear();
    SchemaGroupName.clear();
    LoadSchemaSelector();
}

void SchemaGroups::WybierajzgrupySchem1Click()
{
    // Restored first, so a cancelled chooser leaves the pair showing the old filter.
    showFilter();
    LoadSchemaGroupChoices();
    if (chooser()->ShowModal() != MrOk)
        return;
    // OK with no group chosen shows all schemas.
    SchemaGroupGid = chooser()->CBGrupySchem->SelectedKey();
    // The selected text becomes the group name used in the caption and in later rename and delete
    // prompts.
    SchemaGroupName = chooser()->CBGrupySchem->SelectedText();
    LoadSchemaSelector();
}

void SchemaGroups::NowaGrupaSchemClick()
{
    // Nothing is refilled: the chooser reads the groups each time it opens.
    AskAndCreateGroup(GroupKind::Schemas);
}

void SchemaGroups::ZmienazweGrupySchemClick()
{
    // Rename and delete act on the group in force as the filter, not on a group picked here.
    if (SchemaGroupGid.isEmpty())
        WarnAndAbort(kNoGroupChosen);
    const QString name = AskForName(QStringLiteral("Nowa nazwa grupy schematów"), SchemaGroupName);
    // An empty answer or an unchanged name writes nothing.
    if (name.isEmpty() || name == SchemaGroupName)
        return;
    if (!RenameGroup(GroupKind::Schemas, SchemaGroupGid, name))
        return;
    // The selector's entries stay as they are; only the caption, its size and the accessible name
    // follow the new name.
    SchemaGroupName = name;
    m_label->setText(SelectorCaption(SchemaGroupGid, SchemaGroupName));
    m_label->adjustSize();
    m_selector->setAccessibleName(m_label->text());
}

void SchemaGroups::UsunGrupeSchemClick()
{
    if (SchemaGroupGid.isEmpty())
        WarnAndAbort(kNoGroupChosen);
    if (!AskYesNo(QStringLiteral("Usunąć grupę schematów ") + SchemaGroupName + QStringLiteral(" ?") + u'\r'
                  + QStringLiteral("(nie spowoduje to usunięcia schematów z tej grupy, ") + u'\r'
                  + QStringLiteral(" po prostu te schematy nie będą przypisane do żadnej grupy)")))
        return;
    // Once the group is gone the filter is dropped and all schemas are shown.
    DeleteGroup(GroupKind::Schemas, SchemaGroupGid);
    SchemaGroupGid.clear();
    SchemaGroupName.clear();
    LoadSchemaSelector();
}

void SchemaGroups::Przyczschematdogrupy1Click()
{
    const QString schemaKey = m_selector->SelectedKey();
    if (schemaKey.isEmpty())
        WarnAndAbort(QStringLiteral("Nie wybrano schematu"));
    LoadSchemaGroupChoices();
    // The schema's present group is preselected, so OK without a change writes nothing.
    const QString current = GroupOfSchema(schemaKey);
    chooser()->CBGrupySchem->SelectKey(current);
    if (chooser()->ShowModal() != MrOk)
        return;
    // OK with no group chosen takes the schema out of its group.
    const QString chosen = chooser()->CBGrupySchem->SelectedKey();
    if (chosen == current)
        return;
    SetMemberGroup(GroupKind::Schemas, schemaKey, chosen);
    // Only a filtered list can lose or gain the schema, so the refill is skipped when all schemas
    // are shown.
    if (m_filterShown)
        LoadSchemaSelector();
}

void SchemaGroups::Odczschematodgrupy1Click()
{
    const QString schemaKey = m_selector->SelectedKey();
    if (schemaKey.isEmpty()
        || !AskYesNo(QStringLiteral("Odłączyć wskazany schemat z grupy do której należy ?")))
        return;
    if (!DetachMember(GroupKind::Schemas, schemaKey))
        return;
    // Under a filter the detached schema leaves the list, so it is refilled; with all schemas
    // shown the list would not change, so a short notice confirms instead.
    if (!SchemaGroupGid.isEmpty())
        LoadSchemaSelector();
    else
        ShowNotice(QStringLiteral("Odłączono schemat od grupy"), 0.5);
}

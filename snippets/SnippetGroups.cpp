/*
 * Installs the snippet list's drop handling and runs the group menu commands against the library's
 * selector and list. The constructor gives the list a drop filter that asks LBWycDragOver, and
 * connects each finished drop to LBWycDragDrop. The drop reads the dragged key through the
 * callback handed over by setSchemaList, so no drop is accepted before that call. After a change
 * each command refreshes the library. Group changes refill the selector through
 * Wybierajwggrup1Click. Membership changes reload the list through CBWycSelect and read the
 * preview again through showOwnChange.
 */
#include "snippets/SnippetGroups.h"

#include "snippets/SnippetLibrary.h"
#include "snippets/SnippetListBox.h"
#include "store/GroupRows.h"
#include "store/SnippetRows.h"
#include "store/Tables.h"
#include "ui/CommandRunner.h"
#include "ui/GroupPrompt.h"
#include "ui/TNVXComboBox.h"
#include "ui/mojeDialog.h"

SnippetGroups::SnippetGroups(SnippetLibrary *library) : QObject(library), m_library(library)
{
    // The filter is asked on each drag over the list; with no schema list set it refuses, since a
    // non-null source never equals the null pointer.
    m_library->LBWyc->setDropFilter([this](const QObject *source) { return LBWycDragOver(source); });
    ConnectCommand(m_library->LBWyc, &SnippetListBox::entryDropped, this, &SnippetGroups::LBWycDragDrop);
}

void SnippetGroups::setSchemaList(const QObject *list, std::function<QString()> selectedKey)
{
    m_schemaList = list;
    m_draggedKey = std::move(selectedKey);
}

QString SnippetGroups::chosenGroup() const
{
    if (m_library->mode() != BrowseMode::ByGroup)
        return {};
    return m_library->CBWyc->SelectedKey();
}

bool SnippetGroups::LBWycDragOver(const QObject *source) const
{
    return source && source == m_schemaList && !chosenGroup().isEmpty();
}

void SnippetGroups::NowaGrupaClick()
{
    // Only in group mode is the selector refilled, so the new group shows at once; in schema mode
    // the selector lists schemas and is left alone.
    if (AskAndCreateGroup(GroupKind::Snippets) && m_library->mode() == BrowseMode::ByGroup)
        m_library->Wybierajwggrup1Click();
}

void SnippetGroups::ZmienazweGrupyClick()
{
    const QString group = chosenGroup();
    if (group.isEmpty())
        return;
    const QString current = m_library->CBWyc->SelectedText();
    if (!AskYesNo(QStringLiteral("Zmienić nazwę grupy ") + current + QStringLiteral(" ?") + u'\r'
                  + QStringLiteral("(wycinki które należą do tej grupy będą nadal do niej przypisane)")))
        return;
    const QString name = AskForName(QStringLiteral("Nowa nazwa grupy: "), current);
    // An empty answer or the unchanged name stores nothing and leaves the selector as it is.
    if (name.isEmpty() || name == current)
        return;
    RenameGroup(GroupKind::Snippets, group, name);
    m_library->Wybierajwggrup1Click();
}

void SnippetGroups::UsunGrupeClick()
{
    const QString group = chosenGroup();
    if (group.isEmpty())
        return;
    if (!AskYesNo(QStringLiteral("Usunąć grupę ") + m_library->CBWyc->SelectedText() + QStringLiteral(" ?") + u'\r'
                  + QStringLiteral("(nie spowoduje to usunięcia wycinków z tej grupy, ") + u'\r'
                  + QStringLiteral(" po prostu te wycinki nie będą przypisane do żadnej grupy)")))
        return;
    DeleteGroup(GroupKind::Snippets, group);
    // The snippet list keeps its entries until another group is chosen.
    m_library->Wybierajwggrup1Click();
}

void SnippetGroups::Usuwycinekzgrupy1Click()
{
    const QString snippet = m_library->LBWyc->selectedKey();
    if (snippet.isEmpty()
        || !AskYesNo(QStringLiteral("Odłączyć wskazany wycinek z grupy do której należy ?")))
        return;
    // CBWycSelect then rebuilds the list under the chosen selector entry, selecting the snippet
    // again only if it is still listed there.
    DetachMember(GroupKind::Snippets, snippet);
    m_library->CBWycSelect();
    showOwnChange(snippet);
}

void SnippetGroups::LBWycDragDrop(QObject *source, const QPoint &)
{
    const QString group = chosenGroup();
    // The dragged snippet is the schema list's selection at the moment of the drop; with no
    // callback it is empty and the drop is ignored.
    const QString snippet = m_draggedKey ? m_draggedKey() : QString();
    if (!LBWycDragOver(source) || group.isEmpty() || snippet.isEmpty())
        return;
    // A snippet already in this group is not written again; the list and the preview are refreshed
    // either way.
    if (!IsSnippetInGroup(snippet, group))
        SetMemberGroup(GroupKind::Snippets, snippet, group);
    m_library->CBWycSelect();
    showOwnChange(snippet);
}

// Joining or leaving a group gives the snippet's row a new version: the
// preview reads it again when it shows that snippet, so that "Zmień" does
// not take this program's own change for a colleague's.
void SnippetGroups::showOwnChange(const QString &snippet)
{
    // Only the selected snippet is read again: the preview shows the selection, so no other
    // snippet's seen version is affected.
    if (m_library->LBWyc->selectedKey() == snippet)
        m_library->LBWycMouseDown();
}

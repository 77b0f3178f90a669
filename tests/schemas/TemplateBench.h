#pragma once
// The schema commands and schema groups on a window of their own, as the
// main window joins them: the composer with its document, the groups with a
// chooser answered from a script, and a selector standing in for the snippet
// library's CBWyc (it lists the schemas while bySchema is true).

#include "editor/FormatToolBar.h"
#include "editor/RichEdit.h"
#include "schemas/SchemaCommands.h"
#include "schemas/SchemaComposer.h"
#include "store/SchemaRows.h"
#include "schemas/SchemaGroups.h"
#include "schemas/SchemaListBox.h"
#include "store/Failure.h"
#include "tests/schemas/ScriptedChooser.h"
#include "ui/TNVXComboBox.h"
#include "ui/mojeDialog.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QWidget>

#include <functional>
#include <memory>

struct TemplateBench {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    SchemaComposer *composer = new SchemaComposer(window.get());
    RichEdit *document = new RichEdit(window.get());
    FormatToolBar *toolBar = new FormatToolBar(window.get());
    TNVXComboBox *snippetSelector = new TNVXComboBox(window.get());
    SchemaGroups *groups = new SchemaGroups(composer->CBSchem, composer->LabelSchem, window.get());
    SchemaCommands *commands = new SchemaCommands(composer, groups, window.get());
    ScriptedChooser *chooser = new ScriptedChooser(window.get());
    QAction *allItem = new QAction(QStringLiteral("Wybieraj z wszystkich "), window.get());
    QAction *groupItem = new QAction(QStringLiteral("Wybieraj z grupy ..."), window.get());
    QAction *renameItem = new QAction(QStringLiteral("Zmień nazwę"), window.get());
    bool bySchema = true;
    int refills = 0;
    int reloads = 0;
    QString userId = QStringLiteral("anowak");

    TemplateBench()
    {
        document->setReadOnly(true);
        composer->setDocument(document, toolBar);
        snippetSelector->setSorted(true);
        auto *radios = new QActionGroup(window.get());
        for (QAction *item : {allItem, groupItem}) {
            item->setCheckable(true);
            radios->addAction(item);
        }
        allItem->setChecked(true);
        groups->setChooser(chooser);
        groups->setFilterItems(allItem, groupItem);
        commands->setUserId([this] { return userId; });
        commands->setRenameAllowed([this] { return renameItem->isEnabled(); });
        commands->setSnippetSelector({snippetSelector, [this] { return bySchema; },
                                      [this] {
                                          ++refills;
                                          snippetSelector->SetEntries(AllSchemaEntries());
                                      },
                                      [this] { ++reloads; }});
    }

    // Both selectors filled as at start.
    void load()
    {
        composer->LoadSchemaList();
        snippetSelector->SetEntries(AllSchemaEntries());
    }

    // Chooses a schema in CBSchem as the user would.
    bool choose(const QString &schemaKey)
    {
        if (composer->CBSchem->SelectKey(schemaKey) < 0)
            return false;
        composer->CBSchemSelect();
        return true;
    }
};

// Runs a command; true when it ended with the silent abort (after a warning).
inline bool Aborted(const std::function<void()> &command)
{
    try {
        command();
    } catch (const SilentAbort &) {
        return true;
    }
    return false;
}

// The main window's share in keeping templates: the schema commands, the
// schema groups and the snippet groups, joined to each other, to the two
// lists and to their menu items.

#include "app/MainMenu.h"
#include "app/Unit1.h"
#include "schemas/SchemaCommands.h"
#include "schemas/SchemaComposer.h"
#include "schemas/SchemaGroups.h"
#include "schemas/SchemaListBox.h"
#include "snippets/SnippetGroups.h"
#include "snippets/SnippetLibrary.h"

// The schema groups are made first because the schema commands take them when they are built.
// Groups and commands are both parented to the window.
void TForm1::wireTemplateCommands()
{
    SchemaComposer *schemas = m_schemas;
    SnippetLibrary *snippets = m_snippets;

    m_schemaGroups = new SchemaGroups(schemas->CBSchem, schemas->LabelSchem, this);
    m_schemaCommands = new SchemaCommands(schemas, m_schemaGroups, this);
    // The lambda reads UserId on each call, so the commands use the id that FormCreate sets later,
    // not the empty one present at wiring time.
    m_schemaCommands->setUserId([this] { return UserId; });
    // The selector gets four parts in this order: the snippet combo box, a test for browsing by
    // schema, the switch to that mode, and the combo's select handler.
    m_schemaCommands->setSnippetSelector({snippets->CBWyc,
                                          [snippets] { return snippets->mode() == BrowseMode::BySchema; },
                                          [snippets] { snippets->Wybierajwgschematw1Click(); },
                                          [snippets] { snippets->CBWycSelect(); }});
    m_snippetGroups = new SnippetGroups(snippets);
    m_snippetGroups->setSchemaList(schemas->LBSchem, [schemas] { return schemas->LBSchem->selectedKey(); });

    const Unit1::MainMenu &menu = m_menu;
    wire(menu.Zapamitajjakonowy1, m_schemaCommands, &SchemaCommands::ZapamitajjakonowySchematClick);
    wire(menu.Zmie2, m_schemaCommands, &SchemaCommands::ZmienSchematClick);
    // wire enables the item and returns it. The rename permission is taken from that item, so
    // rights applied later in FormCreate can still switch it off.
    m_schemaCommands->setRenameAllowed(
        Unit1::ItemEnabled(wire(menu.Zmienazw2, m_schemaCommands, &SchemaCommands::ZmienazweSchematuClick)));
    wire(menu.Usu1, m_schemaCommands, &SchemaCommands::UsunSchematClick);

    m_schemaGroups->setFilterItems(
        wire(menu.WybierajzwszystkichSchem1, m_schemaGroups, &SchemaGroups::WybierajzwszystkichSchem1Click),
        wire(menu.WybierajzgrupySchem1, m_schemaGroups, &SchemaGroups::WybierajzgrupySchem1Click));
    wire(menu.Nowa2, m_schemaGroups, &SchemaGroups::NowaGrupaSchemClick);
    wire(menu.Zmienazw4, m_schemaGroups, &SchemaGroups::ZmienazweGrupySchemClick);
    wire(menu.Usu4, m_schemaGroups, &SchemaGroups::UsunGrupeSchemClick);
    wire(menu.Przyczschematdogrupy1, m_schemaGroups, &SchemaGroups::Przyczschematdogrupy1Click);
    wire(menu.Odczschematodgrupy1, m_schemaGroups, &SchemaGroups::Odczschematodgrupy1Click);

    wire(menu.Nowa1, m_snippetGroups, &SnippetGroups::NowaGrupaClick);
    wire(menu.Zmienazw3, m_snippetGroups, &SnippetGroups::ZmienazweGrupyClick);
    wire(menu.Usu3, m_snippetGroups, &SnippetGroups::UsunGrupeClick);
    wire(menu.Usuwycinekzgrupy1, m_snippetGroups, &SnippetGroups::Usuwycinekzgrupy1Click);
}

// m_schemaGroups exists only after wireTemplateCommands has run, so this may be called only once
// the window is built.
void TForm1::setSchemaGroupChooser(TFormGrupySchem *chooser) { m_schemaGroups->setChooser(chooser); }

// The main window's share in fields: the pane "Pola dokumentu" (placed
// beside the document by WindowLayout) told of every composition and opened
// file and asked before the document leaves the program, and its menu items.

#include "app/MainMenu.h"
#include "app/Unit1.h"
#include "app/mojeInstal.h"
#include "editor/DocumentFiles.h"
#include "editor/FieldsPane.h"
#include "editor/FormatActions.h"
#include "editor/FormatToolBar.h"
#include "schemas/SchemaComposer.h"
#include "store/DatabaseIdentity.h"
#include "store/Failure.h"

#include <QDir>
#include <QSettings>
#include <QStatusBar>

namespace {
constexpr int NoteMilliseconds = 20000;
const QString PaneHiddenKey = QStringLiteral("PolaDokumentu/ukryte");
} // namespace

void TForm1::wireFields()
{
    FieldsPane *pane = m_fieldsPane;

    SchemaComposer *composer = m_schemas;
    connect(composer, &SchemaComposer::documentComposed, pane,
            [composer, pane] { pane->documentComposed(composer->listOrigin().key); });
    connect(pane, &FieldsPane::textReplaced, composer, &SchemaComposer::followReplacement);
    connect(m_files, &DocumentFiles::documentLoaded, pane, &FieldsPane::documentReplaced);
    m_files->setLeaveCheck([pane] { return pane->ConfirmUnfilled(); });
    connect(m_format, &FormatActions::documentCopied, pane, &FieldsPane::NoteUnfilledAfterCopy);
    connect(pane, &FieldsPane::note, this, [this](const QString &text) { statusBar()->showMessage(text, NoteMilliseconds); });

    // Markers go into the text only while it may be edited.
    wire(m_menu.Wstawpole1, pane, &FieldsPane::Wstawpole1Click)->setEnabled(m_toolBar->isEnabled());
    connect(m_toolBar, &FormatToolBar::editingEnabledChanged, m_menu.Wstawpole1, &QAction::setEnabled);

    // Whether the user keeps the pane hidden is his choice for every run.
    pane->setUserHidden(mojeInstal::OpenProgramSettings()->value(PaneHiddenKey, false).toBool());
    QAction *shown = wire(m_menu.Poladokumentu1, pane, [pane](bool checked) { pane->setUserHidden(!checked); });
    shown->setChecked(!pane->userHidden());
    connect(pane, &FieldsPane::userHiddenChanged, this, [shown](bool hidden) {
        shown->setChecked(!hidden);
        mojeInstal::OpenProgramSettings()->setValue(PaneHiddenKey, hidden);
    });
}

void TForm1::openFieldValues()
{
    QString identity;
    try {
        identity = DatabaseIdentity();
    } catch (const StoreError &error) {
        statusBar()->showMessage(QStringLiteral("Wartości pól nie zostaną zapamiętane: ") + error.text(),
                                 NoteMilliseconds);
        return;
    }
    m_fieldsPane->setValuesFile(
        QDir(mojeInstal::ProgramDataFolder()).filePath(QStringLiteral("pola/%1.json").arg(identity)),
        mojeInstal::UserDataFolder());
}

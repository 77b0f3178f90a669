// The main window's share in the search in the snippets' text: the window is
// made on first use (nothing of the search is opened at start) and joined to
// the snippet library and to the composer's schema list.

#include "app/Unit1.h"
#include "schemas/SchemaComposer.h"
#include "snippets/ContentSearchWindow.h"

void TForm1::Szukajwtreci1Click()
{
    if (!m_contentSearch) {
        SchemaComposer *composer = m_schemas;
        ContentSearchWindow::SchemaList schemaList{
            [composer](const KeyedEntry &entry) { return composer->InsertSnippet(entry); },
            [composer](QWidget *source, std::function<KeyedEntry()> dragged) {
                composer->addSnippetSource(source, std::move(dragged));
            }};
        m_contentSearch = new ContentSearchWindow(m_snippets, std::move(schemaList), this);
    }
    m_contentSearch->Szukajwtreci1Click();
}

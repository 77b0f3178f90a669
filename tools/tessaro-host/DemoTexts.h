#pragma once
// The demo library's contents: contract schemas made of snippets of ordinary
// Polish contract text. A snippet that opens a numbered section starts with
// a line holding "§" alone, as the program stores such snippets.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace demo {

struct SnippetText {
    QString title;        // at most 80 characters
    QString heading;      // the section's heading under "§"; empty for a snippet without "§"
    QStringList paragraphs;
    bool numbered = true; // starts with the "§" line
    QString group;        // snippet group name, empty for none
    QByteArray rtf;       // the snippet's RTF as the rich-edit control stores it; when
                          // given, it is stored as it is and the fields above are not used
};

struct SchemaText {
    QString title;
    QString group;        // schema group name, empty for none
    QList<SnippetText> snippets;
};

QList<SchemaText> DemoSchemas();
QStringList SnippetGroups();
QStringList SchemaGroups();

} // namespace demo

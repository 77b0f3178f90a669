/*
 * Captions the date menu's two items from a given moment and, when one is picked, writes its
 * caption into the editor with the prefix and accelerator marks removed. The inserted text is read
 * back from the caption, so CaptionItems must run before any click.
 */
#include "editor/DateCommands.h"

#include "editor/RichEdit.h"
#include "store/TextUtils.h"
#include "ui/CommandRunner.h"

#include <QAction>
#include <QDateTime>
#include <QLocale>
#include <QMenu>

DateCommands::DateCommands(QMenu *dateMenu, RichEdit *editor, QObject *parent)
    : QObject(parent), m_menu(dateMenu), m_editor(editor)
{
    // The menu's triggered signal passes the chosen action, so one slot serves both items.
    ConnectCommand(m_menu, &QMenu::triggered, this, &DateCommands::Dat1Click);
}

QString DateCommands::Dat1Caption(const QDateTime &now)
{
    return QString::fromUtf8(CaptionPrefix) + StampText(u'd', u'y', now);
}

QString DateCommands::Dat2Caption(const QDate &day, const QLocale &locale)
{
    // The long month form is the one a date takes ("5 marca", not "5 marzec").
    return QString::fromUtf8(CaptionPrefix) + locale.toString(day, QStringLiteral("d MMMM yyyy"));
}

void DateCommands::CaptionItems(const QDateTime &now, const QLocale &locale)
{
    for (QAction *item : m_menu->actions()) {
        // Items are matched by object name, and any other item keeps its text.
        if (item->objectName() == QLatin1String("Dat1"))
            item->setText(Dat1Caption(now));
        else if (item->objectName() == QLatin1String("Dat2"))
            item->setText(Dat2Caption(now.date(), locale));
    }
}

void DateCommands::Dat1Click(QAction *item)
{
    const QString text = RemoveChars(item->text(), QStringLiteral("&"));
    // "&" goes first so that an accelerator mark in the prefix cannot shift the cut: "Datę
    // 2024-03-05" loses its five prefix characters and inserts "2024-03-05".
    m_editor->replaceSelection(text.mid(QString::fromUtf8(CaptionPrefix).size()));
}

#include "app/DocumentStatus.h"

#include "ui/mojeDialog.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QLocale>
#include <QStatusBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QTime>

DocumentStatus::DocumentStatus(QStatusBar *bar, QTextEdit *editor, QAbstractItemModel *schemaList,
                               QObject *parent)
    : QObject(parent), m_editor(editor), m_schemaList(schemaList)
{
    notice = new QLabel(bar);
    notice->setObjectName(QStringLiteral("StatusNotice"));
    notice->setAccessibleName(QStringLiteral("Ostatni komunikat"));
    notice->setTextFormat(Qt::PlainText);
    counts = new QLabel(bar);
    counts->setObjectName(QStringLiteral("StatusCounts"));
    counts->setAccessibleName(QStringLiteral("Zawartość dokumentu"));
    counts->setTextFormat(Qt::PlainText);
    counts->setContentsMargins(6, 0, 6, 0);
    bar->addWidget(notice, 1);
    bar->addPermanentWidget(counts);

    // The editor's signal also comes when a file or a composition puts a
    // new document in place.
    connect(editor, &QTextEdit::textChanged, this, &DocumentStatus::updateCounts);
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(schemaList, signal, this, &DocumentStatus::updateCounts);
    connect(schemaList, &QAbstractItemModel::modelReset, this, &DocumentStatus::updateCounts);
    connect(&Notices(), &NoticeBoard::noticeShown, this, &DocumentStatus::showNotice);
    updateCounts();
}

QString DocumentStatus::CountsText(int snippets, qint64 characters, const QLocale &locale)
{
    return QStringLiteral("Wycinków: %1 · znaków: %2").arg(locale.toString(snippets), locale.toString(characters));
}

// Every paragraph holds one end mark, the last one too; characterCount()
// counts them all, so the count costs nothing even for a long document.
qint64 DocumentStatus::CharacterCount(const QTextEdit &editor)
{
    const QTextDocument *doc = editor.document();
    return qMax(0, doc->characterCount() - doc->blockCount());
}

void DocumentStatus::updateCounts()
{
    counts->setText(CountsText(m_schemaList->rowCount(), CharacterCount(*m_editor), QLocale()));
}

void DocumentStatus::showNotice(const QString &text)
{
    const QString line = QString(text).replace(QLatin1Char('\r'), QLatin1Char(' '));
    notice->setText(QStringLiteral("%1 (%2)").arg(line, QTime::currentTime().toString(QStringLiteral("HH:mm"))));
    notice->setToolTip(notice->text());
}

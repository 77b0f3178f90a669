#include "app/DocumentStatus.h"

#include "core/FileNotes.h"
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
    // Why one of the program's own files cannot be used (the spelling list,
    // the content cache): noted from any thread, shown here.
    connect(&privatefiles::Notes(), &privatefiles::NoteBoard::noted, this, &DocumentStatus::showNotice);
    updateCounts();
}

namespace {

// The number with the locale's thousands separator. Qt 6.4 writes Polish
// millions as "1100 000" (it keeps the rule that four digits stand ungrouped
// for the leading group as well), so the groups are made here: every three
// digits, from four digits on where the locale groups a thousand and from
// five where it does not.
QString grouped(qint64 number, const QLocale &locale)
{
    if (locale.zeroDigit() != QLatin1String("0") || (locale.numberOptions() & QLocale::OmitGroupSeparator))
        return locale.toString(number);
    const QString separator = locale.groupSeparator();
    const bool groupsAThousand = locale.toString(1000).contains(separator);
    QString digits = QString::number(qAbs(number));
    if (digits.size() >= (groupsAThousand ? 4 : 5)) {
        for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
            digits.insert(at, separator);
    }
    return number < 0 ? locale.negativeSign() + digits : digits;
}

} // namespace

QString DocumentStatus::CountsText(int snippets, qint64 characters, const QLocale &locale)
{
    return QStringLiteral("Wycinków: %1 · znaków: %2").arg(grouped(snippets, locale), grouped(characters, locale));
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

#include "app/Rights.h"

#include "app/MainMenu.h"
#include "store/HostRows.h"
#include "ui/mojeDialog.h"

#include <QAction>

#include <limits>

namespace Rights {

namespace {

int digitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (base == 16 && u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (base == 16 && u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

const QString LevelText = QStringLiteral("Uprawnienia do zmiany / modyfikacji schematów");

} // namespace

std::optional<qint32> ParseInteger(const QString &text)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    int base = 10;
    if (i < n && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    if (i == n)
        return std::nullopt;
    // The magnitude may reach 2^31 (for the lowest negative value); past it
    // nothing fits any more, which also keeps the sum from overflowing.
    constexpr qint64 limit = qint64(std::numeric_limits<qint32>::max()) + 1;
    qint64 magnitude = 0;
    for (; i < n; ++i) {
        const int digit = digitValue(text[i], base);
        if (digit < 0)
            return std::nullopt;
        magnitude = magnitude * base + digit;
        if (magnitude > limit)
            return std::nullopt;
    }
    const qint64 value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(value);
}

qint32 ReadSchemaRightsLevel()
{
    const std::optional<QString> stored = ReadSchemaRightsText();
    return stored ? ParseInteger(*stored).value_or(DefaultLevel) : DefaultLevel;
}

QList<QAction *> GovernedItems(const Unit1::MainMenu &menu)
{
    // The automatic cut stores snippets in the library as "Zapamiętaj jako
    // nowy" does, so the same users may run it.
    return {menu.Zapamitajjakonowy2, menu.Utwrzautomatyczniezdokumentu1,
            menu.Zmie1,              menu.Zmienazw1,
            menu.Usu2,               menu.Usuwszystkie1,
            menu.Zapamitajjakonowy1, menu.Zmie2,
            menu.Zmienazw2,          menu.Usu1};
}

void ApplyRights(const QList<QAction *> &governed, qint32 userStatus)
{
    const bool allowed = MayModify(ReadSchemaRightsLevel(), userStatus);
    for (QAction *item : governed)
        item->setEnabled(allowed && item->isEnabled());
}

void Uprawnienia1Click(const QString &userId)
{
    const qint32 level = ReadSchemaRightsLevel();
    if (userId != QLatin1String(AdministratorId)) {
        ShowPlainMessage(LevelText + QStringLiteral(": ") + QString::number(level));
        return;
    }
    QString answer;
    AskForText(LevelText + QStringLiteral(" (") + QString::number(level) + QStringLiteral("): "), QString(), 255,
               answer);
    // Cancel, an empty answer or letters keep the level as it is.
    const qint32 chosen = ParseInteger(answer).value_or(level);
    if (chosen == level)
        return;
    // The old row goes and the new one comes together, committed at once;
    // a failure (shown by the command runner) leaves the stored level as it
    // was.
    WriteSchemaRightsLevel(chosen);
}

} // namespace Rights

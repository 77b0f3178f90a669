#include "lang/UserWordList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

QStringList ReadUserWords(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList words;
    const QString text = QString::fromUtf8(file.readAll());
    for (const QString &line : text.split(u'\n')) {
        const QString word = line.trimmed();
        if (!word.isEmpty() && !words.contains(word))
            words << word;
    }
    return words;
}

QString AddUserWord(const QString &fileName, const QString &word)
{
    const QString clean = word.trimmed();
    if (clean.isEmpty() || clean.contains(u'\n') || ReadUserWords(fileName).contains(clean))
        return {};
    const QString reason = QStringLiteral("Nie można zapisać słownika użytkownika „%1”.\n%2");
    if (!QDir().mkpath(QFileInfo(fileName).absolutePath()))
        return reason.arg(QDir::toNativeSeparators(fileName), QStringLiteral("Nie można utworzyć folderu."));
    QByteArray content;
    QFile old(fileName);
    if (old.exists()) {
        if (!old.open(QIODevice::ReadOnly))
            return reason.arg(QDir::toNativeSeparators(fileName), old.errorString());
        content = old.readAll();
        if (!content.isEmpty() && !content.endsWith('\n'))
            content += '\n';
    }
    content += clean.toUtf8() + '\n';
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        return reason.arg(QDir::toNativeSeparators(fileName), file.errorString());
    return {};
}

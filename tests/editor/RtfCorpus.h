#pragma once
// The RTF corpus (documents written by other programs) lives outside the
// project; FOLIANTO_RTF_CORPUS names its folder.

#include <QDir>
#include <QStringList>

namespace testsupport {

// The paths of the corpus's .rtf files in name order; empty without a corpus.
inline QStringList corpusFiles()
{
    const QString folder = qEnvironmentVariable("FOLIANTO_RTF_CORPUS");
    if (folder.isEmpty())
        return {};
    const QDir dir(folder);
    QStringList paths;
    for (const QString &name : dir.entryList({QStringLiteral("*.rtf")}, QDir::Files, QDir::Name))
        paths << dir.filePath(name);
    return paths;
}

} // namespace testsupport

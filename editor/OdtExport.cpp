#include "editor/OdtExport.h"

#include "editor/RichEdit.h"

#include <QBuffer>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentWriter>

#include <memory>

namespace odt {

namespace {

// Qt's writer here names a run's font only from the format's old single
// family property, which nothing sets any more, and writes "Sans" without
// it; a copy of the document gets that property on every run (its own
// family, else the document's) so the word processor shows the right fonts.
std::unique_ptr<QTextDocument> withFontNames(const QTextDocument &document)
{
    std::unique_ptr<QTextDocument> copy(document.clone());
    const QString fallback = document.defaultFont().family();
    struct Run {
        int from, to;
        QString family;
    };
    QList<Run> runs;
    for (QTextBlock block = copy->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QStringList families = fragment.charFormat().fontFamilies().toStringList();
            runs.append({fragment.position(), fragment.position() + fragment.length(),
                         families.isEmpty() ? fallback : families.first()});
        }
    }
    QTextCursor cursor(copy.get());
    for (const Run &run : std::as_const(runs)) {
        cursor.setPosition(run.from);
        cursor.setPosition(run.to, QTextCursor::KeepAnchor);
        QTextCharFormat named;
        named.setProperty(QTextFormat::OldFontFamily, run.family);
        cursor.mergeCharFormat(named);
    }
    return copy;
}

} // namespace

bool IsOdtFileName(const QString &fileName)
{
    return fileName.endsWith(QLatin1String(".odt"), Qt::CaseInsensitive);
}

void WriteOdt(const QTextDocument &document, const QString &fileName)
{
    // The writer closes the device it writes to, which a QSaveFile refuses:
    // the package is made in memory, then saved whole.
    QByteArray package;
    QBuffer buffer(&package);
    buffer.open(QIODevice::WriteOnly);
    QTextDocumentWriter writer(&buffer, "odf");
    const std::unique_ptr<QTextDocument> named = withFontNames(document);
    if (!writer.write(named.get()))
        throw RichEditError::cannotWrite(fileName, QStringLiteral("Nie udało się utworzyć dokumentu OpenDocument."));
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(package) != package.size() || !file.commit())
        throw RichEditError::cannotWrite(fileName, file.errorString());
}

} // namespace odt

#include "editor/OdtExport.h"

#include "editor/RichEdit.h"

#include <QSaveFile>
#include <QTextDocument>
#include <QTextDocumentWriter>

namespace odt {

bool IsOdtFileName(const QString &fileName)
{
    return fileName.endsWith(QLatin1String(".odt"), Qt::CaseInsensitive);
}

void WriteOdt(const QTextDocument &document, const QString &fileName)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw RichEditError::cannotWrite(fileName, file.errorString());
    QTextDocumentWriter writer(&file, "odf");
    // The writer reports a failed write without a reason; the file has one.
    if (!writer.write(&document) || !file.commit())
        throw RichEditError::cannotWrite(fileName, file.errorString());
}

} // namespace odt

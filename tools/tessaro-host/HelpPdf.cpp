#include "tools/tessaro-host/HelpPdf.h"

#include "store/Failure.h"

#include <QBuffer>
#include <QFile>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

namespace demo {

QByteArray HelpPdf()
{
    QFile source(QStringLiteral(":/help/podrecznik.md"));
    if (!source.open(QIODevice::ReadOnly))
        throw StoreError(QStringLiteral("Brak tekstu podręcznika w programie"));
    QTextDocument guide;
    guide.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 11));
    guide.setMarkdown(QString::fromUtf8(source.readAll()));

    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        writer.setTitle(QStringLiteral("Vellumar — podręcznik użytkownika"));
        writer.setCreator(QStringLiteral("Norvex Tessaro"));
        // No margins of the page's own: printing adds 2 cm on every side and
        // numbers the pages at their foot.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        guide.print(&writer);
    }
    return pdf.data();
}

} // namespace demo

/*
 * Loads the editor's document from a file, saves it as RTF or OpenDocument text, prints it and
 * exports it as PDF. Each command takes its file name or printer from dialogs(), which are the
 * injected dialogs when set and otherwise the real ones owned here. File work runs through
 * withFile, which treats an empty name as a cancel and shows any RichEditError. Printing and PDF
 * export share PrintDocument. Saving, printing and exporting first ask m_mayLeave, but opening
 * does not.
 */
#include "editor/DocumentFiles.h"

#include "editor/FileDialogs.h"
#include "editor/OdtExport.h"
#include "editor/PageLayout.h"
#include "editor/RichEdit.h"
#include "editor/RichTextOps.h"
#include "ui/mojeDialog.h"

#include <QFileInfo>
#include <QPageRanges>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

DocumentFiles::DocumentFiles(RichEdit *editor, QWidget *owner, QObject *parent)
    : QObject(parent), m_editor(editor), m_owner(owner),
      m_realDialogs(std::make_unique<RealDocumentFileDialogs>())
{
}

DocumentFiles::~DocumentFiles() = default;

void DocumentFiles::setDialogs(DocumentFileDialogs *dialogs) { m_dialogs = dialogs; }

DocumentFileDialogs &DocumentFiles::dialogs() const
{
    return m_dialogs ? *m_dialogs : *m_realDialogs;
}

bool DocumentFiles::withFile(const QString &fileName, const std::function<void()> &work)
{
    // An empty name returns false without any message, so the caller emits no signal.
    if (fileName.isEmpty())
        return false; // the dialog was cancelled
    // Only RichEditError is caught and shown here; any other exception leaves withFile.
    try {
        work();
    } catch (const RichEditError &e) {
        ShowError(e.text());
        return false;
    }
    return true;
}

void DocumentFiles::ToolButton1Click()
{
    const QString fileName = dialogs().openFileName(m_owner);
    // documentLoaded is emitted only when loadFromFile returned without throwing.
    if (withFile(fileName, [&] { m_editor->loadFromFile(fileName); }))
        emit documentLoaded();
}

void DocumentFiles::Zapiszjako1Click()
{
    // The check comes before the dialog, so declining it never asks for a file name.
    if (m_mayLeave && !m_mayLeave())
        return;
    const QString fileName = dialogs().saveFileName(m_owner);
    const bool saved = withFile(fileName, [&] {
        // The format is chosen by the file name alone; any name not taken as .odt is saved by the
        // editor itself.
        if (odt::IsOdtFileName(fileName))
            odt::WriteOdt(*m_editor->document(), fileName);
        else
            m_editor->saveToFile(fileName);
    });
    if (saved)
        emit documentSaved();
}

// The one loop over the pages: the device gets every page of the laid-out
// document in order, or those of its page ranges when it has any.
void DocumentFiles::PrintDocument(const RichEdit &editor, QPagedPaintDevice &device)
{
    // The pages are laid out for this device before the painter opens it, so page sizes follow the
    // device's setup.
    const pagelayout::PagedDocument pages(*editor.document(), device);
    QPainter painter(&device);
    if (!painter.isActive())
        return;
    const QPageRanges ranges = device.pageRanges();
    bool first = true;
    for (int number = 1; number <= pages.pageCount(); ++number) {
        // With ranges 2-3 on a five-page document, pages 1, 4 and 5 are skipped and only two pages
        // are drawn.
        if (!ranges.isEmpty() && !ranges.contains(number))
            continue;
        // Beginning the painter already gives the first page, so newPage is called only between
        // drawn pages; a false result stops the output.
        if (!first && !device.newPage())
            return;
        first = false;
        pages.drawPage(painter, number);
    }
}

void DocumentFiles::Drukuj1Click()
{
    if (m_mayLeave && !m_mayLeave())
        return;
    QPrinter printer(QPrinter::HighResolution);
    // A4 is set before the dialog, so the user can still change it there.
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setDocName(QStringLiteral("Vellumar"));
    if (!dialogs().choosePrinter(m_owner, printer))
        return;
    PrintDocument(*m_editor, printer);
    // Failures show up only in the printer's state after drawing, not as an exception.
    if (printer.printerState() == QPrinter::Error)
        ShowError(QStringLiteral("Nie można wydrukować dokumentu."));
}

void DocumentFiles::WritePdf(const RichEdit &editor, const QString &fileName)
{
    // QSaveFile writes to a temporary file, and the target is replaced only by commit().
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw RichEditError::cannotWrite(fileName, file.errorString());
    {
        QPdfWriter pdf(&file);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setResolution(300);
        pdf.setTitle(QFileInfo(fileName).completeBaseName());
        pdf.setCreator(QStringLiteral("Vellumar"));
        PrintDocument(editor, pdf);
    } // the writer finishes the file when it goes
    // A write error or a failed commit throws before the target is touched; the uncommitted
    // temporary file is dropped when the QSaveFile goes.
    if (file.error() != QFileDevice::NoError || !file.commit())
        throw RichEditError::cannotWrite(fileName, file.errorString());
}

void DocumentFiles::ZapiszjakoPDF1Click()
{
    if (m_mayLeave && !m_mayLeave())
        return;
    const QString fileName = dialogs().pdfFileName(m_owner);
    // The result is not used: no signal follows a PDF export.
    withFile(fileName, [&] { WritePdf(*m_editor, fileName); });
}

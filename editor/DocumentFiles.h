#pragma once
// The document's way in and out as a whole: open an RTF or text file into
// the editor, save it as RTF or OpenDocument text, print it, and export it
// as a PDF file.
//
// A file is replaced only once its new content has been written completely;
// a command that fails says why in Polish and leaves the document, and any
// file it would have replaced, as they were.

#include <QObject>

#include <functional>
#include <memory>

class DocumentFileDialogs;
class QPagedPaintDevice;
class QWidget;
class RealDocumentFileDialogs;
class RichEdit;

class DocumentFiles : public QObject {
    Q_OBJECT
public:
    // owner: the window that owns the dialogs (the main window).
    DocumentFiles(RichEdit *editor, QWidget *owner, QObject *parent = nullptr);
    ~DocumentFiles() override;

    // Where the commands get their file names and printer from; nullptr
    // brings back the real dialogs. Not owned.
    void setDialogs(DocumentFileDialogs *dialogs);
    // Asked at the start of saving, printing and exporting; false ends the
    // command (the unfilled fields' question).
    void setLeaveCheck(std::function<bool()> mayLeave) { m_mayLeave = std::move(mayLeave); }

    // Draws the document on the device's pages as the editor shows it, tab
    // leaders included: every paragraph, in order, on as many pages as it
    // takes (pagelayout::PagedDocument lays them out); only the device's page
    // ranges when it has any.
    static void PrintDocument(const RichEdit &editor, QPagedPaintDevice &device);
    // Writes the document as a PDF file (A4, fonts embedded, text searchable).
    // Throws RichEditError with a Polish message when it cannot.
    static void WritePdf(const RichEdit &editor, const QString &fileName);

public slots:
    void ToolButton1Click();    // "Otwórz ...": an RTF or text file replaces the document
    void Zapiszjako1Click();    // "Zapisz jako ...": the document as an RTF or .odt file
    void Drukuj1Click();        // "Drukuj ...": the document on a printer
    void ZapiszjakoPDF1Click(); // "Zapisz jako PDF ...": the document as a PDF file

signals:
    // A file has replaced the document.
    void documentLoaded();
    // The document has been saved to a file ("Zapisz jako ...").
    void documentSaved();

private:
    DocumentFileDialogs &dialogs() const;
    // Runs work on the file the dialog gave, unless it was cancelled (an
    // empty name); a failure is shown. True when the work was done.
    bool withFile(const QString &fileName, const std::function<void()> &work);

    RichEdit *m_editor;
    QWidget *m_owner;
    std::unique_ptr<RealDocumentFileDialogs> m_realDialogs;
    DocumentFileDialogs *m_dialogs = nullptr;
    std::function<bool()> m_mayLeave;
};

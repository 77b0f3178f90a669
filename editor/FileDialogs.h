#pragma once
// How the document commands ask the user for a file or a printer. The
// program uses the real dialogs, each created for one command with the main
// window as its owner and destroyed when the command ends; tests give the
// commands their answers instead.

#include <QString>

#include <memory>

class QFileDialog;
class QPrinter;
class QWidget;

class DocumentFileDialogs {
public:
    virtual ~DocumentFileDialogs() = default;
    // Each returns the chosen file name, or an empty text when cancelled.
    virtual QString openFileName(QWidget *owner) = 0;
    virtual QString saveFileName(QWidget *owner) = 0;
    virtual QString pdfFileName(QWidget *owner) = 0;
    // Lets the user set the printer up; false when cancelled.
    virtual bool choosePrinter(QWidget *owner, QPrinter &printer) = 0;
};

// The file dialogs open in the folder of the file last chosen in them, at
// first in the user's documents folder.
class RealDocumentFileDialogs : public DocumentFileDialogs {
public:
    QString openFileName(QWidget *owner) override;
    QString saveFileName(QWidget *owner) override;
    QString pdfFileName(QWidget *owner) override;
    bool choosePrinter(QWidget *owner, QPrinter &printer) override;

private:
    QString run(std::unique_ptr<QFileDialog> dialog);
    QString m_folder;
};

// The real file dialogs, set up and not yet shown, opening in folder (the
// user's documents folder when it is empty).
// Open: formatted documents (*.rtf), text documents (*.txt); the file must exist.
std::unique_ptr<QFileDialog> CreateOpenDialog(QWidget *owner, const QString &folder = QString());
// The save dialog's entry for OpenDocument text.
inline constexpr char OdtFilter[] = "Dokument OpenDocument (*.odt)";
// Save: formatted text (*.rtf) or OpenDocument text (*.odt); a name typed
// without an extension takes the chosen entry's; asks before replacing a
// file.
std::unique_ptr<QFileDialog> CreateSaveDialog(QWidget *owner, const QString &folder = QString());
// Save as PDF (*.pdf); asks before replacing a file.
std::unique_ptr<QFileDialog> CreatePdfDialog(QWidget *owner, const QString &folder = QString());

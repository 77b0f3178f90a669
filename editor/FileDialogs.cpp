/*
 * Builds the toolkit's own open, save and PDF dialogs, each with its file types, default extension
 * and starting folder, and runs them for the document commands. RealDocumentFileDialogs hands each
 * command a fresh dialog that starts in m_folder, runs it modally and, when a file is accepted,
 * keeps that file's folder for the next dialog of any kind. The printer is chosen in a modal print
 * dialog over the owner's window.
 */
#include "editor/FileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>

namespace {

// The toolkit's own dialog rather than the desktop's: it speaks Polish
// through the program's translations whatever the desktop's language.
std::unique_ptr<QFileDialog> fileDialog(QWidget *owner, const QString &title, QFileDialog::AcceptMode mode,
                                        const QStringList &filters, const QString &suffix,
                                        const QString &folder)
{
    auto dialog = std::make_unique<QFileDialog>(owner ? owner->window() : nullptr, title);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(mode);
    // Opening needs a file that exists; saving takes a new name too.
    dialog->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                        : QFileDialog::AnyFile);
    dialog->setNameFilters(filters);
    dialog->setDefaultSuffix(suffix);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The start folder is the one given, else the documents folder if it exists, else home; on the
    // first run m_folder is empty, so the documents folder is used.
    const QString start = !folder.isEmpty()       ? folder
                          : QDir(documents).exists() ? documents
                                                     : QDir::homePath();
    dialog->setDirectory(start);
    return dialog;
}

} // namespace

std::unique_ptr<QFileDialog> CreateOpenDialog(QWidget *owner, const QString &folder)
{
    return fileDialog(owner, QStringLiteral("Otwórz"), QFileDialog::AcceptOpen,
                      {QStringLiteral("Dokumenty formatowane (*.rtf)"),
                       QStringLiteral("Dokumenty tekstowe (*.txt)")},
                      QStringLiteral("rtf"), folder);
}

std::unique_ptr<QFileDialog> CreateSaveDialog(QWidget *owner, const QString &folder)
{
    auto dialog = fileDialog(owner, QStringLiteral("Zapisz jako"), QFileDialog::AcceptSave,
                             {QStringLiteral("Tekst formatowany (*.rtf)"), QString::fromUtf8(OdtFilter)},
                             QStringLiteral("rtf"), folder);
    // A name typed without an extension takes the chosen type's.
    QFileDialog *d = dialog.get();
    // Choosing the OpenDocument entry makes "umowa" become umowa.odt; any other entry turns the
    // extension back to rtf.
    QObject::connect(d, &QFileDialog::filterSelected, d, [d](const QString &filter) {
        d->setDefaultSuffix(filter == QString::fromUtf8(OdtFilter) ? QStringLiteral("odt")
                                                                  : QStringLiteral("rtf"));
    });
    return dialog;
}

std::unique_ptr<QFileDialog> CreatePdfDialog(QWidget *owner, const QString &folder)
{
    return fileDialog(owner, QStringLiteral("Zapisz jako PDF"), QFileDialog::AcceptSave,
                      {QStringLiteral("Dokumenty PDF (*.pdf)")}, QStringLiteral("pdf"), folder);
}

QString RealDocumentFileDialogs::run(std::unique_ptr<QFileDialog> dialog)
{
    // A cancelled or empty choice returns an empty text and leaves m_folder as it was.
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return QString();
    const QString chosen = dialog->selectedFiles().constFirst();
    // The folder is shared by all three dialogs: after /home/x/a.pdf is chosen, the next open
    // dialog starts in /home/x.
    m_folder = QFileInfo(chosen).absolutePath();
    return chosen;
}

QString RealDocumentFileDialogs::openFileName(QWidget *owner) { return run(CreateOpenDialog(owner, m_folder)); }
QString RealDocumentFileDialogs::saveFileName(QWidget *owner) { return run(CreateSaveDialog(owner, m_folder)); }
QString RealDocumentFileDialogs::pdfFileName(QWidget *owner) { return run(CreatePdfDialog(owner, m_folder)); }

bool RealDocumentFileDialogs::choosePrinter(QWidget *owner, QPrinter &printer)
{
    // The user's settings go into the printer passed in; only Accept counts as chosen.
    QPrintDialog dialog(&printer, owner ? owner->window() : nullptr);
    return dialog.exec() == QDialog::Accepted;
}

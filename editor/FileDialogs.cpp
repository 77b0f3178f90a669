#include "editor/FileDialogs.h"

#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace {

// The toolkit's own dialog rather than the desktop's: it speaks Polish
// through the program's translations whatever the desktop's language.
std::unique_ptr<QFileDialog> fileDialog(QWidget *owner, const QString &title, QFileDialog::AcceptMode mode,
                                        const QStringList &filters, const QString &suffix)
{
    auto dialog = std::make_unique<QFileDialog>(owner ? owner->window() : nullptr, title);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(mode);
    dialog->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                        : QFileDialog::AnyFile);
    dialog->setNameFilters(filters);
    dialog->setDefaultSuffix(suffix);
    return dialog;
}

QString run(std::unique_ptr<QFileDialog> dialog)
{
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return QString();
    return dialog->selectedFiles().constFirst();
}

} // namespace

std::unique_ptr<QFileDialog> CreateOpenDialog(QWidget *owner)
{
    return fileDialog(owner, QStringLiteral("Otwórz"), QFileDialog::AcceptOpen,
                      {QStringLiteral("Dokumenty formatowane (*.rtf)"),
                       QStringLiteral("Dokumenty tekstowe (*.txt)")},
                      QStringLiteral("rtf"));
}

std::unique_ptr<QFileDialog> CreateSaveDialog(QWidget *owner)
{
    return fileDialog(owner, QStringLiteral("Zapisz jako"), QFileDialog::AcceptSave,
                      {QStringLiteral("Tekst formatowany (*.rtf)")},
                      QStringLiteral("rtf"));
}

std::unique_ptr<QFileDialog> CreatePdfDialog(QWidget *owner)
{
    return fileDialog(owner, QStringLiteral("Zapisz jako PDF"), QFileDialog::AcceptSave,
                      {QStringLiteral("Dokumenty PDF (*.pdf)")},
                      QStringLiteral("pdf"));
}

QString RealDocumentFileDialogs::openFileName(QWidget *owner) { return run(CreateOpenDialog(owner)); }
QString RealDocumentFileDialogs::saveFileName(QWidget *owner) { return run(CreateSaveDialog(owner)); }
QString RealDocumentFileDialogs::pdfFileName(QWidget *owner) { return run(CreatePdfDialog(owner)); }

bool RealDocumentFileDialogs::choosePrinter(QWidget *owner, QPrinter &printer)
{
    QPrintDialog dialog(&printer, owner ? owner->window() : nullptr);
    return dialog.exec() == QDialog::Accepted;
}

#pragma once
// The main window's status bar: what the document holds ("Wycinków: 12 ·
// znaków: 18 431") at the right, always, and the last notice a command
// flashed at the left, kept until the next one, so a notice missed in its
// half second can still be read. Notes about the program's own files
// (core/FileNotes.h) are shown there the same way, without a flash.

#include <QObject>

class QAbstractItemModel;
class QLabel;
class QLocale;
class QStatusBar;
class QTextEdit;

class DocumentStatus : public QObject {
    Q_OBJECT
public:
    // bar, editor and schemaList belong to the window; the labels go into bar.
    DocumentStatus(QStatusBar *bar, QTextEdit *editor, QAbstractItemModel *schemaList, QObject *parent = nullptr);

    // "Wycinków: 12 · znaków: 18 431", the numbers written as the locale
    // writes them (Polish groups thousands with a no-break space from five
    // digits on).
    static QString CountsText(int snippets, qint64 characters, const QLocale &locale);
    // The characters of the document's text; paragraph ends do not count.
    static qint64 CharacterCount(const QTextEdit &editor);

    QLabel *counts = nullptr;
    QLabel *notice = nullptr;

public slots:
    // Counted again; the editor's own signal tells of most changes.
    void updateCounts();

private:
    void showNotice(const QString &text);

    QTextEdit *m_editor;
    QAbstractItemModel *m_schemaList;
};

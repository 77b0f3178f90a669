#pragma once
// The toolbar's date menu: two items that insert the day the program was
// started at the caret, as 2024-03-05 and as "5 marca 2024" in the system's
// language. The captions are fixed once, at start.

#include <QObject>

class QAction;
class QDate;
class QDateTime;
class QLocale;
class QMenu;
class RichEdit;

class DateCommands : public QObject {
    Q_OBJECT
public:
    // The menu holds the items Dat1 and Dat2 (not owned, nor the editor).
    DateCommands(QMenu *dateMenu, RichEdit *editor, QObject *parent = nullptr);

    static constexpr const char *CaptionPrefix = "Datę ";
    // "Datę " and the day as yyyy-MM-dd.
    static QString Dat1Caption(const QDateTime &now);
    // "Datę " and the day as "d MMMM yyyy", the month named in the locale's language.
    static QString Dat2Caption(const QDate &day, const QLocale &locale);

    // Captions both items from that moment.
    void CaptionItems(const QDateTime &now, const QLocale &locale);

public slots:
    // Replaces the editor's selection (or inserts at the caret) by the item's
    // caption without "Datę " and without accelerator marks.
    void Dat1Click(QAction *item);

private:
    QMenu *m_menu;
    RichEdit *m_editor;
};

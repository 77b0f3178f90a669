#pragma once
// Snippet groups: the commands of "Wycinki" > "Grupy wycinków" and the
// attaching of a snippet to a group by dragging it from the schema list onto
// the snippet list. The group commands other than "Nowa" act on the group
// chosen in the snippet selector and only in group mode.
//
// A drop is taken only from the schema list, in group mode, with a group
// chosen: in schema mode the selector's key is a schema's, which must never
// land in a snippet's group column.

#include <QObject>
#include <QString>

#include <functional>

class QPoint;
class SnippetLibrary;

class SnippetGroups : public QObject {
    Q_OBJECT
public:
    explicit SnippetGroups(SnippetLibrary *library);

    // The schema list, where drags come from, and its selected snippet key
    // (the dragged snippet; empty when none).
    void setSchemaList(const QObject *list, std::function<QString()> selectedKey);

    // Whether a drag from source may be dropped on the snippet list now.
    bool LBWycDragOver(const QObject *source) const;

public slots:
    void NowaGrupaClick();
    void ZmienazweGrupyClick();
    void UsunGrupeClick();
    void Usuwycinekzgrupy1Click();
    void LBWycDragDrop(QObject *source, const QPoint &pos);

private:
    // The group chosen in group mode; empty in schema mode or with none chosen.
    QString chosenGroup() const;
    void showOwnChange(const QString &snippet);

    SnippetLibrary *m_library;
    const QObject *m_schemaList = nullptr;
    std::function<QString()> m_draggedKey;
};

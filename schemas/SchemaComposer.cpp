#include "schemas/SchemaComposer.h"

#include "ui/TNVXComboBox.h"

#include <QFont>
#include <QLabel>
#include <QListWidget>

namespace {
QFont listFont()
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    return font;
}
} // namespace

SchemaComposer::SchemaComposer(QWidget *parent) : QObject(parent)
{
    LabelSchem = new QLabel(QStringLiteral("Schematy"), parent);
    LabelSchem->setObjectName(QStringLiteral("LabelSchem"));

    CBSchem = new TNVXComboBox(parent);
    CBSchem->setObjectName(QStringLiteral("CBSchem"));
    CBSchem->setSorted(true);
    CBSchem->setFixedSize(171, 22);
    CBSchem->setMaxVisibleItems(20);
    // Filled with the schemas at start, which also enables it.
    CBSchem->setEnabled(false);

    // Not sorted: the list's order is the document's order.
    LBSchem = new QListWidget(parent);
    LBSchem->setObjectName(QStringLiteral("LBSchem"));
    LBSchem->setFont(listFont());
    LBSchem->setSelectionMode(QAbstractItemView::SingleSelection);
    LBSchem->setUniformItemSizes(true);
}

#pragma once
// The schema composer's controls: the label and selector above the schema
// list (LabelSchem, CBSchem) and the list being composed (LBSchem). The
// composer owns them; the main window places them in its left panel.

#include <QObject>

class QLabel;
class QListWidget;
class QWidget;
class TNVXComboBox;

class SchemaComposer : public QObject {
    Q_OBJECT
public:
    explicit SchemaComposer(QWidget *parent);

    QLabel *LabelSchem = nullptr;
    TNVXComboBox *CBSchem = nullptr;
    QListWidget *LBSchem = nullptr;
};

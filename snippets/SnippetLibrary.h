#pragma once
// The snippet library's controls: the label and selector above the snippet
// list (LabelWyc, CBWyc), the list itself (LBWyc) and the preview (REWyc).
// The library owns them; the main window places them in its left panel.

#include <QObject>

class QLabel;
class QListWidget;
class QWidget;
class RichEdit;
class TNVXComboBox;

class SnippetLibrary : public QObject {
    Q_OBJECT
public:
    // The controls are created as children of parent (the main window moves
    // them into its panel).
    explicit SnippetLibrary(QWidget *parent);

    QLabel *LabelWyc = nullptr;
    TNVXComboBox *CBWyc = nullptr;
    QListWidget *LBWyc = nullptr;
    RichEdit *REWyc = nullptr;
};

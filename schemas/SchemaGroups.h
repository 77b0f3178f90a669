#pragma once
// Schema groups: the filter of the schema selector (all schemas, or one
// group's) and the commands of "Schematy" > "Grupy schematów". The filter is
// SchemaGroupGid / SchemaGroupName (empty: all schemas); the chooser dialog
// (TFormGrupySchem) picks a group for the filter and for a schema.
//
// The radio pair "Wybieraj z wszystkich " / "Wybieraj z grupy ..." shows the
// filter: only LoadSchemaSelector checks one of them, so choosing an item
// whose command is then cancelled leaves the pair as it was.

#include <QObject>
#include <QString>

class QAction;
class QLabel;
class QWidget;
class TFormGrupySchem;
class TNVXComboBox;

class SchemaGroups : public QObject {
    Q_OBJECT
public:
    // selector and label: CBSchem and LabelSchem, which the filter governs;
    // dialogParent: the window the chooser belongs to when it is made here.
    SchemaGroups(TNVXComboBox *selector, QLabel *label, QWidget *dialogParent);

    // The chooser made at start; without one, the first use makes it.
    void setChooser(TFormGrupySchem *chooser) { m_chooser = chooser; }
    TFormGrupySchem *chooser();
    // The radio pair of the "Schematy" menu.
    void setFilterItems(QAction *all, QAction *group);

    QString SchemaGroupGid;
    QString SchemaGroupName;
    // True when the selector shows one group's schemas.
    bool filterShown() const { return m_filterShown; }

    // The caption of LabelSchem for the filter in force.
    static QString SelectorCaption(const QString &groupKey, const QString &groupName);

public slots:
    // Refills CBSchem for the filter; LBSchem, the document and the snippet
    // selector are not touched.
    void LoadSchemaSelector();
    void LoadSchemaGroupChoices();

    void WybierajzwszystkichSchem1Click();
    void WybierajzgrupySchem1Click();
    void NowaGrupaSchemClick();
    void ZmienazweGrupySchemClick();
    void UsunGrupeSchemClick();
    void Przyczschematdogrupy1Click();
    void Odczschematodgrupy1Click();

private:
    void showFilter();

    TNVXComboBox *m_selector;
    QLabel *m_label;
    QWidget *m_dialogParent;
    TFormGrupySchem *m_chooser = nullptr;
    QAction *m_allItem = nullptr;
    QAction *m_groupItem = nullptr;
    bool m_filterShown = false;
};

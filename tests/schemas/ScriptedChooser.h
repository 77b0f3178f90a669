#pragma once
// The schema-group chooser for tests, answered from a script.

#include "schemas/UnitGrupySchem.h"
#include "ui/TNVXComboBox.h"
#include "ui/mojeDialog.h"

#include <optional>

// The chooser without a screen: ShowModal notes what was preselected, then
// selects the scripted key (nullopt: leaves the selection) and answers.
class ScriptedChooser : public TFormGrupySchem {
public:
    using TFormGrupySchem::TFormGrupySchem;
    std::optional<QString> pick;
    int answer = MrOk;
    int shown = 0;
    QString preselected;
    KeyedEntries offered;
    int ShowModal() override
    {
        ++shown;
        preselected = CBGrupySchem->SelectedKey();
        offered = CBGrupySchem->Items();
        if (pick)
            CBGrupySchem->setCurrentIndex(CBGrupySchem->IndexOfKey(*pick));
        return answer;
    }
};

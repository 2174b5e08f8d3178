// The properties form: the product's title and version, and the three settings of the books'
// header (backup at exit, saving entries at once, the account shown at start).
#pragma once

#include "gui/forms/myForm.h"

class wxCheckBox;
class wxChoice;

class PropertiesForm : public myForm {
public:
    explicit PropertiesForm(myModelessDialog& dialog);
    bool Commit() override;

    wxCheckBox* autoBackup = nullptr;
    wxCheckBox* autoSave = nullptr;
    wxChoice* startAccount = nullptr;
};

void DoPropertiesForm(myModelessDialog& dialog);

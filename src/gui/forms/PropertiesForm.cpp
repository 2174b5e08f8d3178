#include "gui/forms/PropertiesForm.h"

#include "gui/forms/FormGrid.h"
#include "gui/forms/myModelessDialog.h"

#include "core/ledger/file_forms.h"
#include "core/ledger/form_records.h"
#include "core/runtime/trace.h"

PropertiesForm::PropertiesForm(myModelessDialog& dialog) : myForm(dialog) {
    // The caption stays the dialog's own, the product title.
    const std::vector<std::string> lines = Forms::PropertiesText();
    std::string notice;
    for (std::size_t i = 0; i < lines.size(); ++i)
        notice += (i == 0 ? "" : "\n") + lines[i];
    dialog.MainSizer()->Add(dialog.CreateTextSizer(wxString::FromUTF8(notice)), 0,
                            wxLEFT | wxRIGHT | wxTOP, 20);

    const Forms::Settings settings = Forms::SettingsOf(TheBooks().data.options);
    const std::vector<std::string> accounts = Forms::StartAccountChoices(TheBooks().data);
    FormGrid grid(*this);
    autoBackup = grid.AddCheck("Auto Backup on Exit : ", settings.autoBackupOnExit);
    autoSave = grid.AddCheck("Auto Save Manual Entries : ", settings.autoSaveManualEntries);
    startAccount = grid.AddChoice("Start in Account : ", accounts,
                                  Forms::StartAccountSelection(accounts, settings.startAccount));
    grid.Finish();
}

bool PropertiesForm::Commit() {
    Forms::CommitSettings(TheBooks(), {autoBackup->GetValue(), autoSave->GetValue(),
                                       ChoiceText(startAccount)});
    return true;
}

void DoPropertiesForm(myModelessDialog& dialog) {
    kem_app_trace(2, "DoPropertiesForm");
    dialog.Emplace<PropertiesForm>();
    dialog.AddButtonRow(false);
    dialog.ShowForm(Forms::KIND_PROPERTIES);
}

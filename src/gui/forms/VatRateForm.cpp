#include "gui/forms/FormCommit.h"
#include "gui/forms/FormGrid.h"
#include "gui/forms/MasterDataForms.h"
#include "gui/forms/myModelessDialog.h"

#include "gui/app/myFrame.h"

#include "core/ledger/form_records.h"
#include "core/runtime/trace.h"

// Slots: 0 VAT rate, 1 order, 2 display as, 3 value, 4 default, 5 internal, 6 description.
void DoVatRateForm(myModelessDialog& dialog, RecordNode* vatRate, int32_t kind) {
    kem_app_trace(2, "DoVatRateForm");
    dialog.SetTitle(Forms::Caption(Forms::Family::VatRate, kind));
    const Forms::VatRateFields f = Forms::VatRateFieldsOf(vatRate);
    // A first rate joins the built-in ones.
    EnsureVatRatesShown(dialog.Frame());
    dialog.AddControl(vatRate);

    FormGrid grid(dialog);
    grid.AddText("Display Order : ", f.order, Forms::kNameLimit);
    grid.AddText("Display As : ", f.displayAs, Forms::kNameLimit);
    grid.AddText("Value : ", f.value, Forms::kNameLimit);
    grid.AddCheck("Default : ", f.isDefault);
    grid.AddCheck("Internal : ", f.internal);
    grid.AddText("Description : ", f.description, Forms::kCommentLimit);
    grid.EnableInputs(Forms::VatRateInputsEnabled(vatRate));
    grid.Finish();

    dialog.AddButtonRow(true);
    dialog.ShowForm(kind);
}

void CommitVatRateForm(myModelessDialog& dialog) {
    RecordNode* shown = dialog.ShownRecord();
    if (Forms::IsBuiltIn(shown)) return; // the program's own rates stay as they are
    Forms::VatRateFields f;
    f.order = FormText(dialog.Control<wxTextCtrl>(1)->GetValue());
    f.displayAs = FormText(dialog.Control<wxTextCtrl>(2)->GetValue());
    f.value = FormText(dialog.Control<wxTextCtrl>(3)->GetValue());
    f.isDefault = dialog.Control<wxCheckBox>(4)->GetValue();
    f.internal = dialog.Control<wxCheckBox>(5)->GetValue();
    f.description = FormText(dialog.Control<wxTextCtrl>(6)->GetValue());
    CommitRecordImage(dialog, Forms::VatRateImage(f, shown));
}

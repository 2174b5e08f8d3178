#include "gui/forms/FormCommit.h"
#include "gui/forms/FormGrid.h"
#include "gui/forms/MasterDataForms.h"
#include "gui/forms/myModelessDialog.h"

#include "gui/app/myFrame.h"
#include "gui/views/DisplayCommands.h"

#include "core/ledger/form_records.h"
#include "core/runtime/trace.h"

// Slots: 0 payee, 1 name, 2 default category, 3 EC, 4 internal; merge: 5 other payee.
void DoPayeeForm(myModelessDialog& dialog, RecordNode* payee, int32_t kind) {
    kem_app_trace(2, "DoPayeeForm");
    dialog.SetTitle(Forms::Caption(Forms::Family::Payee, kind));
    const Forms::PayeeFields f = Forms::PayeeFieldsOf(payee);
    const DataSet& data = dialog.Frame().GetBooks().data;
    const std::vector<std::string> categories = Forms::PayeeCategoryChoices(data);
    dialog.AddControl(payee);

    FormGrid grid(dialog);
    grid.AddText("Name : ", f.name, Forms::kNameLimit);
    grid.AddChoice("DefaultCategory : ", categories,
                   Forms::PayeeCategorySelection(categories, payee));
    grid.AddLabelledCheck("EC : ", f.ecCustomer);
    grid.AddLabelledCheck("Internal : ", f.internal);
    grid.EnableInputs(Forms::PayeeInputsEnabled(payee, kind));
    if (kind == Forms::KIND_MERGE)
        grid.AddChoice("Other Payee to Include : ", Forms::MergeChoices(data, payee), -1);
    grid.Finish();

    dialog.AddButtonRow(true);
    dialog.ShowForm(kind);
}

void CommitPayeeForm(myModelessDialog& dialog) {
    RecordNode* shown = dialog.ShownRecord();
    if (Forms::IsBuiltIn(shown)) return; // the program's own payees stay as they are
    Forms::PayeeFields f;
    f.name = FormText(dialog.Control<wxTextCtrl>(1)->GetValue());
    f.defaultCategory = ChoiceText(dialog.Control<wxChoice>(2));
    f.ecCustomer = dialog.Control<wxCheckBox>(3)->GetValue();
    f.internal = dialog.Control<wxCheckBox>(4)->GetValue();
    CommitRecordImage(dialog, Forms::PayeeImage(f, shown));
}

void CommitMergeForm(myModelessDialog& dialog) {
    RecordNode* shown = dialog.ShownRecord();
    const std::string chosen = ChoiceText(dialog.Control<wxChoice>(dialog.ControlCount() - 1));
    RecordNode* other = Forms::MergeOther(dialog.Frame().GetBooks().data, shown, chosen);
    Display::DoGridMerge(dialog.Frame(), shown, other);
}

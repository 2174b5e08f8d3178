#include "gui/forms/FormCommit.h"
#include "gui/forms/FormGrid.h"
#include "gui/forms/MasterDataForms.h"
#include "gui/forms/myModelessDialog.h"

#include "gui/app/myFrame.h"

#include "core/ledger/form_records.h"
#include "core/runtime/trace.h"

// Slots: 0 account, 1 name, 2 comment, 3 type, 4 can reconcile, 5 VAT, 6 exclude, 7 debit
// title, 8 credit title.
void DoAccountForm(myModelessDialog& dialog, RecordNode* account, int32_t kind) {
    kem_app_trace(2, "DoAccountForm");
    dialog.SetTitle(Forms::Caption(Forms::Family::Account, kind));
    const Forms::AccountFields f = Forms::AccountFieldsOf(account);
    const DataSet& data = dialog.Frame().GetBooks().data;
    dialog.AddControl(account);

    FormGrid grid(dialog);
    grid.AddText("Name : ", f.name, Forms::kNameLimit);
    grid.AddText("Comment : ", f.comment, Forms::kCommentLimit);
    grid.AddChoice("Account Type : ", data.accountTypes, f.accountType);
    grid.AddLabelledCheck("Can Reconcile : ", f.canReconcile);
    grid.AddLabelledCheck("VAT Is Applicable : ", f.vatIsApplicable);
    grid.AddLabelledCheck("Exclude from Reports : ", f.excludeFromReports);
    grid.AddText("Debit Title : ", f.debitTitle, Forms::kTitleLimit);
    grid.AddText("Credit Title : ", f.creditTitle, Forms::kTitleLimit);
    grid.EnableInputs(Forms::AccountInputsEnabled(kind));
    grid.Finish();

    dialog.AddButtonRow(true);
    dialog.ShowForm(kind);
}

void CommitAccountForm(myModelessDialog& dialog) {
    Forms::AccountFields f;
    f.name = FormText(dialog.Control<wxTextCtrl>(1)->GetValue());
    f.comment = FormText(dialog.Control<wxTextCtrl>(2)->GetValue());
    f.accountType = dialog.Control<wxChoice>(3)->GetSelection();
    f.canReconcile = dialog.Control<wxCheckBox>(4)->GetValue();
    f.vatIsApplicable = dialog.Control<wxCheckBox>(5)->GetValue();
    f.excludeFromReports = dialog.Control<wxCheckBox>(6)->GetValue();
    f.debitTitle = FormText(dialog.Control<wxTextCtrl>(7)->GetValue());
    f.creditTitle = FormText(dialog.Control<wxTextCtrl>(8)->GetValue());
    CommitRecordImage(dialog, Forms::AccountImage(f, dialog.ShownRecord()));
}

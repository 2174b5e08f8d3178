#include "gui/forms/FormCommit.h"
#include "gui/forms/FormGrid.h"
#include "gui/forms/MasterDataForms.h"
#include "gui/forms/myModelessDialog.h"

#include "gui/app/myFrame.h"

#include "core/ledger/form_records.h"
#include "core/runtime/trace.h"

// Slots: 0 category, 1 name, 2 comment, 3 type, 4 default VAT rate, 5 exclude; merge: 6 other.
void DoCategoryForm(myModelessDialog& dialog, RecordNode* category, int32_t kind) {
    kem_app_trace(2, "DoCategoryForm");
    dialog.SetTitle(Forms::Caption(Forms::Family::Category, kind));
    const Forms::CategoryFields f = Forms::CategoryFieldsOf(category);
    Books& books = dialog.Frame().GetBooks();
    EnsureVatRatesShown(dialog.Frame());
    const std::vector<std::string> vatRates = Forms::VatRateChoices(books.data);
    dialog.AddControl(category);

    FormGrid grid(dialog);
    grid.AddText("Name : ", f.name, Forms::kNameLimit);
    grid.AddText("Comment : ", f.comment, Forms::kCommentLimit);
    grid.AddChoice("CategoryType : ", books.data.categoryTypes, f.categoryType);
    // A new category starts with no rate chosen, not with the rate whose name is empty.
    const int vatRate = category ? Forms::IndexIgnoringCase(vatRates, f.defaultVatRate) : -1;
    wxChoice* vat = grid.AddChoice("Default VAT Rate : ", vatRates, vatRate);
    grid.AddLabelledCheck("Exclude from Reports : ", f.excludeFromReports);
    grid.EnableInputs(Forms::CategoryInputsEnabled(kind));
    vat->Enable(); // ignored by delete and merge, never locked
    if (kind == Forms::KIND_MERGE)
        grid.AddChoice("Other Category to Include : ", Forms::MergeChoices(books.data, category),
                       -1);
    grid.Finish();

    dialog.AddButtonRow(true);
    dialog.ShowForm(kind);
}

void CommitCategoryForm(myModelessDialog& dialog) {
    Forms::CategoryFields f;
    f.name = FormText(dialog.Control<wxTextCtrl>(1)->GetValue());
    f.comment = FormText(dialog.Control<wxTextCtrl>(2)->GetValue());
    f.categoryType = dialog.Control<wxChoice>(3)->GetSelection();
    f.defaultVatRate = ChoiceText(dialog.Control<wxChoice>(4));
    f.excludeFromReports = dialog.Control<wxCheckBox>(5)->GetValue();
    CommitRecordImage(dialog, Forms::CategoryImage(f, dialog.ShownRecord()));
}

#include "gui/forms/FilterForm.h"

#include "gui/forms/FormGrid.h"
#include "gui/forms/myModelessDialog.h"

#include "core/ledger/banking_forms.h"
#include "core/runtime/trace.h"

void FilterForm::Build(myModelessDialog& dialog, const DataSet& data,
                       const DisplayFilterSettings& filter) {
    kem_app_trace(2, "DoFilterForm");
    dialog.SetTitle("Transaction Display Filter Options");
    const std::vector<std::string> payees = Forms::FilterPayeeChoices(data);
    FormGrid grid(dialog);
    enabled = grid.AddLabelledCheck("Enable Filter : ", filter.enabled != 0);
    payee = grid.AddChoice("To/From : ", payees, Forms::FilterPayeeSelection(payees, filter));
    reconciled = grid.AddChoice("Reconciled : ", Forms::ReconciledChoices(),
                                Forms::FilterReconciledSelection(filter));
    grid.Finish();
    dialog.AddButtonRow(false);
}

DisplayFilterSettings FilterForm::Filter(const DataSet& data) const {
    return Forms::FilterOf(data, enabled->GetValue(), ChoiceText(payee),
                           reconciled->GetSelection());
}

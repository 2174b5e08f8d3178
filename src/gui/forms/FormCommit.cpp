// The Commit dispatcher: the one place where a form's kind selects what its Commit does.
#include "gui/forms/FormCommit.h"

#include "gui/app/myFrame.h"
#include "gui/forms/MasterDataForms.h"
#include "gui/forms/OtherForms.h"
#include "gui/forms/myModelessDialog.h"
#include "gui/views/DisplayCommands.h"
#include "gui/views/myDisplay.h"

#include "core/ledger/form_records.h"

void CommitRecordImage(myModelessDialog& dialog, const RecordImage& image) {
    if (Forms::IsNewKind(dialog.FormKind()))
        Display::DoGridNew(dialog.Frame(), image);
    else
        Display::DoGridEdit(dialog.Frame(), image, dialog.ShownRecord());
}

void EnsureVatRatesShown(myFrame& frame) {
    if (!Forms::EnsureVatRates(frame.GetBooks())) return;
    myDisplay* display = frame.CurrentDisplay();
    if (display && display->GetListKind() == LIST_VAT_RATES) display->ReloadPage(true);
}

void myModelessDialog::Commit() {
    using Forms::Action;
    switch (Forms::CommitActionOf(formKind_)) {
    case Action::ImportQif:
        CommitImportQifForm(*this);
        break;
    case Action::ExportQif:
        CommitExportQifForm(*this);
        break;
    case Action::RestoreFix:
        CommitRestoreFixForm(*this);
        break;
    case Action::BackupFix:
        CommitBackupFixForm(*this);
        break;
    case Action::Archive:
        CommitArchiveForm(*this);
        break;
    case Action::Transfer:
        CommitTransferForm(*this);
        break;
    case Action::Reconcile:
        CommitReconcileForm(*this);
        break;
    case Action::AccountRecord:
        CommitAccountForm(*this);
        break;
    case Action::CategoryRecord:
        CommitCategoryForm(*this);
        break;
    case Action::PayeeRecord:
        CommitPayeeForm(*this);
        break;
    case Action::VatRateRecord:
        CommitVatRateForm(*this);
        break;
    case Action::TransactionRecord:
        CommitTransactionForm(*this);
        break;
    case Action::RegularRecord:
        CommitRegularTxForm(*this);
        break;
    case Action::Delete:
        Display::DoGridDelete(Frame(), ShownRecord());
        break;
    case Action::Merge:
        CommitMergeForm(*this);
        break;
    case Action::Move:
        CommitMoveForm(*this);
        break;
    case Action::Filter:
        CommitFilterForm(*this);
        break;
    case Action::Report:
        CommitReportForm(*this);
        break;
    case Action::Properties:
        CommitPropertiesForm(*this);
        break;
    case Action::None:
        break;
    }
}

#include "gui/app/FormTable.h"

#include "gui/context/WindowContext.h"
#include "gui/forms/BankingForms.h"
#include "gui/forms/FileForms.h"
#include "gui/forms/FilterForm.h"
#include "gui/forms/MasterDataForms.h"
#include "gui/forms/PropertiesForm.h"
#include "gui/forms/RegularTxForm.h"
#include "gui/forms/StatementImportForm.h"
#include "gui/forms/TransactionForm.h"
#include "gui/forms/VatSchemeForm.h"
#include "gui/forms/myModelessDialog.h"
#include "gui/reports/ReportSetupForm.h"

void BuildForm(myModelessDialog& dialog, Forms::Target target, RecordNode* record) {
    using Forms::Family;
    switch (target.family) {
    case Family::Account:
        DoAccountForm(dialog, record, target.kind);
        break;
    case Family::Category:
        DoCategoryForm(dialog, record, target.kind);
        break;
    case Family::Payee:
        DoPayeeForm(dialog, record, target.kind);
        break;
    case Family::VatRate:
        DoVatRateForm(dialog, record, target.kind);
        break;
    case Family::Transaction:
        DoTransactionForm(dialog, record, target.kind);
        break;
    case Family::Regular:
        DoRegularTxForm(dialog, record, target.kind);
        break;
    case Family::Filter:
        DoFilterForm(dialog);
        break;
    case Family::Transfer:
        DoTransferForm(dialog);
        break;
    case Family::Reconcile:
        DoReconcileForm(dialog);
        break;
    case Family::File: {
        const std::string folder = dialog.Context().GetBooks().BackupFolder();
        const bool qif =
            target.kind == Forms::KIND_IMPORT_QIF || target.kind == Forms::KIND_EXPORT_QIF;
        if (target.kind == Forms::KIND_IMPORT_QIF || target.kind == Forms::KIND_RESTORE_FIX)
            DoImportFileForm(dialog, target.kind, qif ? "QIF" : "FIX", folder);
        else
            DoExportFileForm(dialog, target.kind, qif ? "QIF" : "FIX", folder);
        break;
    }
    case Family::Archive:
        DoArchiveForm(dialog, dialog.Context().GetBooks().BackupFolder());
        break;
    case Family::Report:
        DoReportSetupForm(dialog, target.kind);
        break;
    case Family::Properties:
        DoPropertiesForm(dialog);
        break;
    case Family::VatScheme:
        DoVatSchemeForm(dialog);
        break;
    case Family::Statement:
        DoStatementImportForm(dialog);
        break;
    case Family::None:
        break;
    }
}

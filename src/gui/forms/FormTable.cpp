#include "gui/forms/FormTable.h"

#include "gui/forms/MasterDataForms.h"
#include "gui/forms/OtherForms.h"
#include "gui/forms/RegularTxForm.h"
#include "gui/forms/TransactionForm.h"
#include "gui/forms/myModelessDialog.h"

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
    case Family::File:
    case Family::Archive:
    case Family::Transfer:
    case Family::Reconcile:
    case Family::Report:
    case Family::Properties:
    case Family::None:
        break;
    }
}

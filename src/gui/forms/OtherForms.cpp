#include "gui/forms/OtherForms.h"

void DoTransactionForm(myModelessDialog&, RecordNode*, int32_t) {}
void DoRegularTxForm(myModelessDialog&, RecordNode*, int32_t) {}
void CommitTransactionForm(myModelessDialog&) {}
void CommitRegularTxForm(myModelessDialog&) {}
void CommitMoveForm(myModelessDialog&) {}

void DoFilterForm(myModelessDialog&) {}
void CommitFilterForm(myModelessDialog&) {}

void CommitImportQifForm(myModelessDialog&) {}
void CommitExportQifForm(myModelessDialog&) {}
void CommitRestoreFixForm(myModelessDialog&) {}
void CommitBackupFixForm(myModelessDialog&) {}
void CommitArchiveForm(myModelessDialog&) {}
void CommitTransferForm(myModelessDialog&) {}
void CommitReconcileForm(myModelessDialog&) {}

void CommitReportForm(myModelessDialog&) {}
void CommitPropertiesForm(myModelessDialog&) {}

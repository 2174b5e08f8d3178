// The forms whose windows are not built yet. Their builders show nothing (the command's dialog
// is discarded at the next idle pass), and only the file and archive forms' Commit actions work
// already, so every kind is dispatched. Each moves into its own family's file when that form is
// built.
#pragma once

#include <cstdint>

class myModelessDialog;
struct RecordNode;

// Transaction and regular-transaction forms.
void DoTransactionForm(myModelessDialog& dialog, RecordNode* transaction, int32_t kind);
void DoRegularTxForm(myModelessDialog& dialog, RecordNode* record, int32_t kind);
void CommitTransactionForm(myModelessDialog& dialog);
void CommitRegularTxForm(myModelessDialog& dialog);
void CommitMoveForm(myModelessDialog& dialog);

// Display filter form.
void DoFilterForm(myModelessDialog& dialog);
void CommitFilterForm(myModelessDialog& dialog);

// File, archive, transfer and reconciliation set-up forms.
void CommitImportQifForm(myModelessDialog& dialog);
void CommitExportQifForm(myModelessDialog& dialog);
void CommitRestoreFixForm(myModelessDialog& dialog);
void CommitBackupFixForm(myModelessDialog& dialog);
void CommitArchiveForm(myModelessDialog& dialog);
void CommitTransferForm(myModelessDialog& dialog);
void CommitReconcileForm(myModelessDialog& dialog);

// Report set-up and properties forms.
void CommitReportForm(myModelessDialog& dialog);
void CommitPropertiesForm(myModelessDialog& dialog);

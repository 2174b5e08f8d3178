// The forms whose windows are not built yet. Each builder moves into its own family's file when
// that form is built (and gets its case in FormTable.cpp).
#pragma once

#include <cstdint>

class myModelessDialog;
struct RecordNode;

// Transaction and regular-transaction forms.
void DoTransactionForm(myModelessDialog& dialog, RecordNode* transaction, int32_t kind);
void DoRegularTxForm(myModelessDialog& dialog, RecordNode* record, int32_t kind);

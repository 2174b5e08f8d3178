// The account, category, payee and VAT-rate forms: builders (a null record means a new one) and
// their Commit actions.
#pragma once

#include <cstdint>

class myModelessDialog;
struct RecordNode;

void DoAccountForm(myModelessDialog& dialog, RecordNode* account, int32_t kind);
void DoCategoryForm(myModelessDialog& dialog, RecordNode* category, int32_t kind);
void DoPayeeForm(myModelessDialog& dialog, RecordNode* payee, int32_t kind);
void DoVatRateForm(myModelessDialog& dialog, RecordNode* vatRate, int32_t kind);

void CommitAccountForm(myModelessDialog& dialog);
void CommitCategoryForm(myModelessDialog& dialog);
void CommitPayeeForm(myModelessDialog& dialog);
void CommitVatRateForm(myModelessDialog& dialog);
// Merge (category or payee): the shown record keeps, the one chosen in the last slot goes.
void CommitMergeForm(myModelessDialog& dialog);

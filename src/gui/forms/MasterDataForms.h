// The account, category, payee and VAT-rate forms: each holds its inputs as typed members and
// commits itself by its kind (new, modify, delete, merge). The builders keep their names; a null
// record means a new one.
#pragma once

#include "gui/forms/myForm.h"

#include <cstdint>

class wxCheckBox;
class wxChoice;
class wxTextCtrl;

void DoAccountForm(myModelessDialog& dialog, RecordNode* account, int32_t kind);
void DoCategoryForm(myModelessDialog& dialog, RecordNode* category, int32_t kind);
void DoPayeeForm(myModelessDialog& dialog, RecordNode* payee, int32_t kind);
void DoVatRateForm(myModelessDialog& dialog, RecordNode* vatRate, int32_t kind);

// What the forms of one record share: the record shown, the mode, and Commit by mode: delete
// deletes the record, merge merges the chosen other record into it (nothing chosen: nothing
// happens), new and modify commit the fields.
class RecordForm : public myForm {
public:
    RecordForm(myModelessDialog& dialog, RecordNode* record, int32_t kind)
        : myForm(dialog), record_(record), kind_(kind) {}
    RecordNode* Record() const override { return record_; }
    int32_t Kind() const { return kind_; }
    bool Commit() final;

protected:
    // New or modify: the record image from the inputs, handed on (CommitRecordImage).
    virtual bool CommitFields() = 0;
    // The merge form's choice of the other record, null for forms that do not merge.
    virtual wxChoice* MergeChoice() const { return nullptr; }

    RecordNode* record_;
    int32_t kind_;
};

class AccountForm : public RecordForm {
public:
    AccountForm(myModelessDialog& dialog, RecordNode* account, int32_t kind);

protected:
    bool CommitFields() override;

public:

    wxTextCtrl* name = nullptr;
    wxTextCtrl* comment = nullptr;
    wxChoice* type = nullptr;
    wxCheckBox* canReconcile = nullptr;
    wxCheckBox* vatApplies = nullptr;
    wxCheckBox* exclude = nullptr;
    wxTextCtrl* debitTitle = nullptr;
    wxTextCtrl* creditTitle = nullptr;
};

class CategoryForm : public RecordForm {
public:
    CategoryForm(myModelessDialog& dialog, RecordNode* category, int32_t kind);

protected:
    bool CommitFields() override;

public:

    wxTextCtrl* name = nullptr;
    wxTextCtrl* comment = nullptr;
    wxChoice* type = nullptr;
    wxChoice* vatRate = nullptr;
    wxCheckBox* exclude = nullptr;
    wxChoice* other = nullptr; // merge only: the category to include

protected:
    wxChoice* MergeChoice() const override { return other; }
};

class PayeeForm : public RecordForm {
public:
    PayeeForm(myModelessDialog& dialog, RecordNode* payee, int32_t kind);

protected:
    bool CommitFields() override;

public:

    wxTextCtrl* name = nullptr;
    wxChoice* defaultCategory = nullptr;
    wxCheckBox* ec = nullptr;
    wxCheckBox* internal = nullptr;
    wxChoice* other = nullptr; // merge only: the payee to include

protected:
    wxChoice* MergeChoice() const override { return other; }
};

class VatRateForm : public RecordForm {
public:
    VatRateForm(myModelessDialog& dialog, RecordNode* vatRate, int32_t kind);

protected:
    bool CommitFields() override;

public:

    wxTextCtrl* order = nullptr;
    wxTextCtrl* displayAs = nullptr;
    wxTextCtrl* value = nullptr;
    wxCheckBox* isDefault = nullptr;
    wxCheckBox* internal = nullptr;
    wxTextCtrl* description = nullptr;
};

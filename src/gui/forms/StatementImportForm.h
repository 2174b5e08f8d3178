// Banking -> Import Bank Statement: the file (read by the reader its content calls for, under a
// layout of the books or a built-in one), the account and, for a file of several, the
// statement; then the preview of every line with the counts above it, in which a new line's
// payee, category and VAT rate are chosen with the entry row's type-ahead, a line is left out
// or taken back, and a choice is kept as a rule. Apply stores the new lines as one undo step
// and offers to reconcile a statement that gives its closing balance.
#pragma once

#include "gui/forms/myForm.h"

#include "core/interchange/statement.h"
#include "core/ledger/statement_preview.h"
#include "core/model/book_changes.h"

#include <string>
#include <vector>

class StatementLayoutDialog;
class StatementLinesList;
class myChoiceEditor;
class wxButton;
class wxChoice;
class wxFilePickerCtrl;
class wxGrid;
class wxGridEvent;
class wxStaticText;
class wxWindowDestroyEvent;

void DoStatementImportForm(myModelessDialog& dialog);

class StatementImportForm : public myForm {
public:
    explicit StatementImportForm(myModelessDialog& dialog);
    ~StatementImportForm() override;
    // A file not read yet (or changed since) is read; a preview read is applied.
    bool Commit() override;

    // Reads the file the picker names under the layout chosen; a CSV file no layout
    // recognises opens the layout form. False when nothing was read.
    bool ReadFile();
    // The layout the layout form kept: chosen, and the file read under it.
    void LayoutKept(const std::string& name);

    const Ledger::StatementPreview& Preview() const { return preview_; }
    StatementLayoutDialog* LayoutForm() const { return layoutForm_; }

    wxFilePickerCtrl* picker = nullptr;
    wxChoice* layout = nullptr;
    wxChoice* account = nullptr;
    wxChoice* statement = nullptr;
    wxButton* read = nullptr;
    wxButton* leaveOut = nullptr;
    wxButton* keepRule = nullptr;
    wxStaticText* counts = nullptr;
    StatementLinesList* lines = nullptr;
    wxGrid* choices = nullptr; // the selected line's payee, category and VAT rate

private:
    void ShowStatement(int index);
    void ProposeForAccount();
    // The rows, the counts and the selected line's choices as the preview has them now.
    void ShowPreview();
    void ShowSelectedLine();
    RecordNode* ChosenAccount() const;
    void OnChoiceChanged(wxGridEvent& event);
    void OnLeaveOut();
    void OnLayoutFormGone(wxWindowDestroyEvent& event);
    void OnKeepRule();
    bool Apply();
    void OfferReconciliation(RecordNode* account, const std::vector<RecordNode*>& applied,
                             const std::string& message);

    StatementFile file_;
    std::string readPath_; // the file the preview is of; empty before a file is read
    Ledger::StatementPreview preview_;
    std::vector<RecordNode*> accounts_; // the account choice's accounts
    myChoiceEditor* editors_[3] = {};   // payee, category, VAT rate
    // The row whose names the choices show: a choice ended by selecting another row is its.
    long shownRow_ = -1;
    StatementLayoutDialog* layoutForm_ = nullptr;
    bool applying_ = false;
    ChangeChannel::Subscription changes_;
};

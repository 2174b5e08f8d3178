// A record display: one list (an account's transactions, the accounts, categories, payees,
// regular transactions, VAT rates, or a reconciliation's payments or deposits) as rows of texts
// and ticks, each row carrying the record node it shows.
#pragma once

#include "core/ledger/display_rows.h"
#include "core/model/record_list.h"

#include <wx/dataview.h>

#include <array>
#include <vector>

class myDisplayModel;
class myFrame;
class wxMenu;

// The transaction filter of the account view; set by the filter form, off for the other views.
extern DisplayFilterSettings DisplayFilter;

class myDisplay : public wxDataViewCtrl {
public:
    myDisplay(wxWindow* parent, wxWindowID id, DataSet& data);
    ~myDisplay() override;

    void SetListKind(int kind);
    int GetListKind() const { return kind_; }
    bool SetAccount(RecordNode* account);
    RecordNode* GetAccount() const { return account_; }

    void ReloadPage(bool keepPosition);
    void AppendRecordRow(RecordNode* record);
    void FitColumns(int width);
    // Fits the columns to the width, then takes width x height at the parent's origin.
    void SizeTo(int width, int height);

    unsigned RowCount() const;
    RecordNode* RecordOfRow(int row) const;
    RecordNode* RecordOfItem(const wxDataViewItem& item) const;
    int RowOfItem(const wxDataViewItem& item) const;
    wxDataViewItem ItemOfRow(int row) const;
    int FindRecordRow(const RecordNode* record) const;
    // The text of a cell as shown (ticks as "1" and "0").
    wxString CellValue(int row, int column) const;
    bool RemoveDeletedRow(int32_t recordType);

    void SetClicked(const wxDataViewItem& item, int row, RecordNode* record);
    RecordNode* ClickedRecord() const { return clickedRecord_; }
    int ClickedRow() const { return clickedRow_; }
    wxDataViewItem ClickedItem() const { return clickedItem_; }
    RecordNode* SelectedRecord() const { return selectedRecord_; }
    int SelectedRow() const { return selectedRow_; }

    // The right-click menu, built on first use and kept; the display deletes it.
    using wxWindow::PopupMenu;
    wxMenu* PopupMenu() const { return popup_; }
    void SetPopupMenu(wxMenu* menu);

    // Sorts as a click on the column's header does.
    void SortByColumn(int column, bool ascending);

    // Reconciliation lists: the ticks of the "Rec" column.
    bool IsTicked(int row) const;
    void SetTicked(int row, bool on);

    myDisplayModel* Model() const { return model_; }
    int ColumnWeight(int column) const;

private:
    myFrame* Frame() const;
    void LoadTransactions();
    void LoadList(const RecordList& list);
    void LoadReconciliation(int32_t amountType);
    std::vector<RecordNode*> ReconciliationRows(int32_t amountType);
    void ApplySort(int column, bool ascending);
    void ReapplySort();
    void ScrollToRow(int row);
    void SizeColumnsToContent();
    void SetColumnWidth(unsigned column, int width);
    int ColumnWidth(unsigned column) const;

    void OnSelectionChanged(wxDataViewEvent& event);
    void OnDoubleClick(wxDataViewEvent& event);
    void OnContextMenu(wxDataViewEvent& event);
    void OnColumnHeaderClicked(wxDataViewEvent& event);
    void OnColumnSorted(wxDataViewEvent& event);

    DataSet& data_;
    myDisplayModel* model_ = nullptr;
    int kind_ = LIST_NONE;
    RecordNode* account_ = nullptr;
    std::array<int, 20> weights_;
    wxDataViewItem clickedItem_;
    int clickedRow_ = -1;
    RecordNode* clickedRecord_ = nullptr;
    wxDataViewItem selectedItem_;
    int selectedRow_ = -1;
    RecordNode* selectedRecord_ = nullptr;
    wxMenu* popup_ = nullptr;
    RecordNode* lastAppended_ = nullptr;
    int sortColumn_ = -1;
    bool sortAscending_ = true;
    bool columnsSized_ = false;
    // The widths given to the columns: the toolkit reports a new width only after its next
    // layout pass, so the display remembers what it asked for.
    std::vector<int> widths_;
};

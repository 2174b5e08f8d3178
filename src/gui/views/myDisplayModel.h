// The rows of a record display. Each row is a record node; its cell texts are made from the
// record when the control asks for them, so a list of a million transactions costs one pointer
// per row and loads in one pass. Rows keep the order they were appended in (their identity); a
// sort adds the order they are shown in, a second index per row, which the unsorted list does
// without. The ticks of a reconciliation are kept only once one is set.
#pragma once

#include "core/model/data_set.h"
#include "core/model/record_list.h"

#include <wx/dataview.h>

#include <cstdint>
#include <vector>

class myDisplayModel : public wxDataViewVirtualListModel {
public:
    myDisplayModel(const DataSet& data, int kind);

    int Kind() const { return kind_; }
    unsigned RowCount() const {
        return static_cast<unsigned>(mapped_ ? order_.size() : nodes_.size());
    }
    RecordNode* NodeAtRow(unsigned row) const;
    // The first row showing the record, or -1.
    int RowOfNode(const RecordNode* node) const;

    // Replaces every row by nodes (in their append order), sorted by the column when one is
    // given; the control is told once.
    void SetRows(std::vector<RecordNode*> nodes, int sortColumn = -1, bool ascending = true);
    // Hands the rows' storage back for a reload to fill and pass to SetRows, leaving no rows;
    // the control is not told, so SetRows must follow before it asks again.
    std::vector<RecordNode*> TakeRows();
    void AppendRow(RecordNode* node);
    void DeleteRow(unsigned row);
    void DeleteAllRows();

    // The tick of a reconciliation row (kinds 8 and 9), off when the row is added.
    bool Ticked(unsigned row) const;
    void SetTicked(unsigned row, bool on);
    // Ticks the rows whose records are among those given, without telling the control row by
    // row (a statement may tick thousands): the display redraws once. How many were ticked.
    unsigned TickRecords(const std::vector<RecordNode*>& records);

    // Rearranges the shown rows by the column's texts, as Compare orders them, without telling
    // the control: the rows keep their number, so the display need only redraw them.
    void Rearrange(unsigned column, bool ascending);

    unsigned GetColumnCount() const override;
    wxString GetColumnType(unsigned column) const override;
    void GetValueByRow(wxVariant& value, unsigned row, unsigned column) const override;
    bool SetValueByRow(const wxVariant& value, unsigned row, unsigned column) override;
    // Sortable columns compare their texts, ignoring case where the list wants it; equal texts
    // keep the order they were appended in (reversed for a descending sort).
    int Compare(const wxDataViewItem& item1, const wxDataViewItem& item2, unsigned column,
                bool ascending) const override;
    bool HasDefaultCompare() const override { return false; }

private:
    uint32_t IdentityOfRow(unsigned row) const { return mapped_ ? order_[row] : row; }

    const DataSet& data_;
    int kind_;
    std::vector<RecordNode*> nodes_; // by identity (append order)
    std::vector<uint32_t> order_;    // shown row -> identity, while mapped_
    bool mapped_ = false;            // else row and identity are one
    std::vector<uint8_t> ticks_;     // by identity; empty while none was ever set
};

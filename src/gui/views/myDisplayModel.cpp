#include "gui/views/myDisplayModel.h"

#include "core/ledger/display_rows.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <unordered_set>

myDisplayModel::myDisplayModel(const DataSet& data, int kind)
    : wxDataViewVirtualListModel(0), data_(data), kind_(kind) {}

RecordNode* myDisplayModel::NodeAtRow(unsigned row) const {
    return row < RowCount() ? nodes_[IdentityOfRow(row)] : nullptr;
}

int myDisplayModel::RowOfNode(const RecordNode* node) const {
    if (!node) return -1;
    const unsigned rows = RowCount();
    for (unsigned row = 0; row < rows; ++row)
        if (nodes_[IdentityOfRow(row)] == node) return static_cast<int>(row);
    return -1;
}

void myDisplayModel::SetRows(std::vector<RecordNode*> nodes, int sortColumn, bool ascending) {
    nodes_ = std::move(nodes);
    order_.clear();
    order_.shrink_to_fit();
    mapped_ = false;
    ticks_.clear();
    ticks_.shrink_to_fit();
    if (sortColumn >= 0) Rearrange(static_cast<unsigned>(sortColumn), ascending);
    Reset(RowCount());
}

std::vector<RecordNode*> myDisplayModel::TakeRows() {
    std::vector<RecordNode*> nodes = std::move(nodes_);
    nodes_.clear();
    order_.clear();
    order_.shrink_to_fit();
    mapped_ = false;
    ticks_.clear();
    return nodes;
}

void myDisplayModel::AppendRow(RecordNode* node) {
    const auto id = static_cast<uint32_t>(nodes_.size());
    nodes_.push_back(node);
    if (!ticks_.empty()) ticks_.push_back(0);
    if (mapped_) order_.push_back(id);
    RowAppended();
}

void myDisplayModel::DeleteRow(unsigned row) {
    if (row >= RowCount()) return;
    if (mapped_) {
        order_.erase(order_.begin() + row);
    } else {
        // Row and identity are one: later rows move down together with their ticks, which
        // keeps their append order.
        nodes_.erase(nodes_.begin() + row);
        if (!ticks_.empty()) ticks_.erase(ticks_.begin() + row);
    }
    RowDeleted(row);
}

void myDisplayModel::DeleteAllRows() {
    SetRows({});
}

bool myDisplayModel::Ticked(unsigned row) const {
    return row < RowCount() && !ticks_.empty() && ticks_[IdentityOfRow(row)] != 0;
}

void myDisplayModel::SetTicked(unsigned row, bool on) {
    if (row >= RowCount()) return;
    if (ticks_.empty()) ticks_.assign(nodes_.size(), 0);
    ticks_[IdentityOfRow(row)] = on ? 1 : 0;
    RowValueChanged(row, 0);
}

unsigned myDisplayModel::TickRecords(const std::vector<RecordNode*>& records) {
    if (records.empty() || RowCount() == 0) return 0;
    const std::unordered_set<const RecordNode*> wanted(records.begin(), records.end());
    if (ticks_.empty()) ticks_.assign(nodes_.size(), 0);
    unsigned ticked = 0;
    for (unsigned row = 0; row < RowCount(); ++row) {
        if (!wanted.count(NodeAtRow(row))) continue;
        ticks_[IdentityOfRow(row)] = 1;
        ++ticked;
    }
    return ticked;
}

void myDisplayModel::Rearrange(unsigned column, bool ascending) {
    if (!mapped_) {
        order_.resize(nodes_.size());
        std::iota(order_.begin(), order_.end(), 0u);
        mapped_ = true;
    }
    SortRowsByColumn(data_, kind_, nodes_, order_, static_cast<int>(column), ascending);
}

unsigned myDisplayModel::GetColumnCount() const {
    return static_cast<unsigned>(DisplayColumns(kind_).size());
}

wxString myDisplayModel::GetColumnType(unsigned column) const {
    const auto& columns = DisplayColumns(kind_);
    return column < columns.size() && columns[column].tick ? "bool" : "string";
}

void myDisplayModel::GetValueByRow(wxVariant& value, unsigned row, unsigned column) const {
    const auto& columns = DisplayColumns(kind_);
    if (row >= RowCount() || column >= columns.size()) {
        value = wxString();
        return;
    }
    const RecordNode* node = nodes_[IdentityOfRow(row)];
    if (columns[column].tick) {
        const bool recon = kind_ == LIST_RECON_PAYMENTS || kind_ == LIST_RECON_DEPOSITS;
        value = recon ? Ticked(row) : CellTick(kind_, node, static_cast<int>(column));
        return;
    }
    const std::string text = CellText(data_, kind_, node, static_cast<int>(column));
    value = wxString::FromUTF8(text.data(), text.size());
}

bool myDisplayModel::SetValueByRow(const wxVariant& value, unsigned row, unsigned column) {
    const bool recon = kind_ == LIST_RECON_PAYMENTS || kind_ == LIST_RECON_DEPOSITS;
    if (!recon || column != 0 || row >= RowCount()) return false;
    if (ticks_.empty()) ticks_.assign(nodes_.size(), 0);
    ticks_[IdentityOfRow(row)] = value.GetBool() ? 1 : 0;
    return true;
}

int myDisplayModel::Compare(const wxDataViewItem& item1, const wxDataViewItem& item2,
                            unsigned column, bool ascending) const {
    const unsigned row1 = GetRow(item1);
    const unsigned row2 = GetRow(item2);
    if (row1 >= RowCount() || row2 >= RowCount()) return 0;
    const uint32_t id1 = IdentityOfRow(row1);
    const uint32_t id2 = IdentityOfRow(row2);
    std::string a = CellText(data_, kind_, nodes_[id1], static_cast<int>(column));
    std::string b = CellText(data_, kind_, nodes_[id2], static_cast<int>(column));
    if (!ascending) std::swap(a, b);
    const int c = CompareCellTexts(a, b, SortIgnoresCase(kind_, static_cast<int>(column)));
    if (c != 0) return c;
    if (id1 == id2) return 0;
    const bool first = id1 < id2;
    return ascending == first ? -1 : 1;
}

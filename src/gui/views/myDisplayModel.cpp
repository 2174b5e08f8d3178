#include "gui/views/myDisplayModel.h"

#include "core/ledger/display_rows.h"

#include <algorithm>
#include <numeric>
#include <string>

myDisplayModel::myDisplayModel(const DataSet& data, int kind)
    : wxDataViewVirtualListModel(0), data_(data), kind_(kind) {}

RecordNode* myDisplayModel::NodeAtRow(unsigned row) const {
    return row < order_.size() ? nodes_[order_[row]] : nullptr;
}

int myDisplayModel::RowOfNode(const RecordNode* node) const {
    if (!node) return -1;
    for (std::size_t row = 0; row < order_.size(); ++row)
        if (nodes_[order_[row]] == node) return static_cast<int>(row);
    return -1;
}

void myDisplayModel::SetRows(std::vector<RecordNode*> nodes) {
    nodes_ = std::move(nodes);
    order_.resize(nodes_.size());
    std::iota(order_.begin(), order_.end(), 0u);
    ticks_.assign(nodes_.size(), 0);
    Reset(static_cast<unsigned>(order_.size()));
}

void myDisplayModel::AppendRow(RecordNode* node) {
    nodes_.push_back(node);
    ticks_.push_back(0);
    order_.push_back(static_cast<uint32_t>(nodes_.size() - 1));
    RowAppended();
}

void myDisplayModel::DeleteRow(unsigned row) {
    if (row >= order_.size()) return;
    order_.erase(order_.begin() + row);
    RowDeleted(row);
}

void myDisplayModel::DeleteAllRows() {
    SetRows({});
}

bool myDisplayModel::Ticked(unsigned row) const {
    return row < order_.size() && ticks_[order_[row]] != 0;
}

void myDisplayModel::SetTicked(unsigned row, bool on) {
    if (row >= order_.size()) return;
    ticks_[order_[row]] = on ? 1 : 0;
    RowValueChanged(row, 0);
}

void myDisplayModel::SortBy(unsigned column, bool ascending) {
    // Keys by identity, so that equal texts fall back on the order the rows were appended in.
    std::vector<std::string> keys(nodes_.size());
    for (uint32_t id : order_)
        keys[id] = CellText(data_, kind_, nodes_[id], static_cast<int>(column));
    SortRows(order_, keys, SortIgnoresCase(kind_, static_cast<int>(column)), ascending);
    Reset(static_cast<unsigned>(order_.size()));
}

void myDisplayModel::ClearSort() {
    std::sort(order_.begin(), order_.end());
    Reset(static_cast<unsigned>(order_.size()));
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
    if (row >= order_.size() || column >= columns.size()) {
        value = wxString();
        return;
    }
    const RecordNode* node = nodes_[order_[row]];
    if (columns[column].tick) {
        const bool recon = kind_ == LIST_RECON_PAYMENTS || kind_ == LIST_RECON_DEPOSITS;
        value = recon ? ticks_[order_[row]] != 0 : CellTick(kind_, node, static_cast<int>(column));
        return;
    }
    const std::string text = CellText(data_, kind_, node, static_cast<int>(column));
    value = wxString::FromUTF8(text.data(), text.size());
}

bool myDisplayModel::SetValueByRow(const wxVariant& value, unsigned row, unsigned column) {
    const bool recon = kind_ == LIST_RECON_PAYMENTS || kind_ == LIST_RECON_DEPOSITS;
    if (!recon || column != 0 || row >= order_.size()) return false;
    ticks_[order_[row]] = value.GetBool() ? 1 : 0;
    return true;
}

int myDisplayModel::Compare(const wxDataViewItem& item1, const wxDataViewItem& item2,
                            unsigned column, bool ascending) const {
    const unsigned row1 = GetRow(item1);
    const unsigned row2 = GetRow(item2);
    if (row1 >= order_.size() || row2 >= order_.size()) return 0;
    const uint32_t id1 = order_[row1];
    const uint32_t id2 = order_[row2];
    std::string a = CellText(data_, kind_, nodes_[id1], static_cast<int>(column));
    std::string b = CellText(data_, kind_, nodes_[id2], static_cast<int>(column));
    if (!ascending) std::swap(a, b);
    const int c = CompareCellTexts(a, b, SortIgnoresCase(kind_, static_cast<int>(column)));
    if (c != 0) return c;
    if (id1 == id2) return 0;
    const bool first = id1 < id2;
    return ascending == first ? -1 : 1;
}

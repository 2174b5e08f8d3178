// The six ordered in-memory lists of records. Entries never move and are never freed during a run:
// deletion sets the image's type to 0, so links from transactions stay valid.
#pragma once

#include "core/model/records.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct RecordNode {
    RecordNode* next = nullptr;
    RecordImage image{};
    int32_t useCount = 0;
    double balance = 0;
    uint8_t mark = 0;
};

class RecordList {
public:
    RecordList();
    ~RecordList();
    RecordList(const RecordList&) = delete;
    RecordList& operator=(const RecordList&) = delete;

    void SetType(int32_t type);
    int32_t Type() const { return type_; }
    bool IsEmpty() const { return head_ == nullptr; }
    RecordNode* First() const { return head_; }
    static RecordNode* Next(const RecordNode* node) { return node ? node->next : nullptr; }
    RecordNode* Last() const { return tail_; }
    std::size_t Size() const { return size_; }

    RecordNode* Append(const RecordImage& image);
    RecordNode* InsertAlphabetically(const RecordImage& image);
    RecordNode* InsertByDate(const RecordImage& image);
    RecordNode* Find(std::string_view name) const;
    RecordNode* FindOrCreate(std::string_view name);
    RecordNode* Create(std::string_view text);
    RecordNode* FindDue() const;               // today from the clock
    RecordNode* FindDue(int32_t today) const;  // today given
    RecordNode* FindVatRateDefault() const;
    RecordNode* FindVatRateByName(std::string_view displayAs) const;
    RecordNode* FindVatRateForAmounts(double gross, double vat) const;
    void MakeChoices(std::vector<std::string>& choices) const;
    static void AdjustUseCounts(const RecordImage& transaction, int n);
    void ClearBalances();
    void ClearMarks();
    void EnsureVatRates();

    // Every change of an entry's key (a rename, a new date) goes through here, so that the
    // look-up indexes stay right. The image is replaced as a whole; the entry keeps its place.
    void ReplaceImage(RecordNode* node, const RecordImage& image);

private:
    struct Index;
    int32_t type_ = 0;
    RecordNode* head_ = nullptr;
    RecordNode* tail_ = nullptr;
    std::size_t size_ = 0;
    std::unique_ptr<Index> index_;
};

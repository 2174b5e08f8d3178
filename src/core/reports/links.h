// Whether a transaction's link names a live record of the expected kind.
#pragma once

#include "core/model/record_list.h"

inline bool IsLive(const RecordNode* node, int32_t type) {
    return node != nullptr && node->image.type() == type;
}

inline const TransactionRecord& Tx(const RecordNode* node) {
    return node->image.transaction;
}

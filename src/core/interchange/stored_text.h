// Text read from a file as it would be stored in a record field: narrowed to ASCII and cut to
// fit the field with its terminator. Look-ups use the same form, so a name finds the record
// that was stored from it.
#pragma once

#include "core/model/records.h"

#include <cstddef>
#include <string>
#include <string_view>

inline std::string StoredText(std::string_view text, std::size_t width) {
    std::string s = NarrowToAscii(text);
    if (s.size() >= width) s.resize(width - 1);
    return s;
}

// The readers' name for kNameWidth.
constexpr std::size_t kNameField = kNameWidth;

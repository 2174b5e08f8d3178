// Type-ahead over a list of names, as the entry row's name cells complete what is typed: a
// search text kept across the edits of one cell until the row starts clean, matched against the
// start of each name with case ignored, the first match in list order winning.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Entry {

struct Match {
    int first = -1; // index of the first matching name, -1 for none
    int count = 0;  // how many names match
};

// Names whose first characters equal search ignoring case; an empty search matches every name,
// a search longer than a name never matches it.
Match FindTypeAhead(const std::vector<std::string>& names, std::string_view search);

class TypeAhead {
public:
    static constexpr std::size_t kMaxSearch = 98;
    static constexpr char kBackspace = 8;
    static constexpr char kDelete = 127;

    // The row starts clean: no search text.
    void StartClean() { asIs_.clear(); }

    // One key into the search text: Delete and Backspace take its last character away, any
    // other character is appended (a search text at its 98 characters takes no more).
    // Returns the match of the new search text.
    Match Key(char key, const std::vector<std::string>& names);

    // The search text becomes text (a name typed in a free-text box), cut to 98 characters.
    Match Set(std::string_view text, const std::vector<std::string>& names);

    // As typed, case kept.
    const std::string& SearchText() const { return asIs_; }

private:
    std::string asIs_;
};

} // namespace Entry

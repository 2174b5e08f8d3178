#include "core/ledger/type_ahead.h"

#include "core/model/records.h"

namespace Entry {

Match FindTypeAhead(const std::vector<std::string>& names, std::string_view search) {
    Match match;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        if (name.size() < search.size()) continue;
        if (!EqualsIgnoreCase(std::string_view(name).substr(0, search.size()), search)) continue;
        if (match.count++ == 0) match.first = static_cast<int>(i);
    }
    return match;
}

Match TypeAhead::Key(char key, const std::vector<std::string>& names) {
    if (key == kDelete || key == kBackspace) {
        if (!asIs_.empty()) asIs_.pop_back();
    } else if (asIs_.size() < kMaxSearch) {
        asIs_.push_back(key);
    }
    return FindTypeAhead(names, asIs_);
}

Match TypeAhead::Set(std::string_view text, const std::vector<std::string>& names) {
    asIs_.assign(text.substr(0, kMaxSearch));
    return FindTypeAhead(names, asIs_);
}

} // namespace Entry

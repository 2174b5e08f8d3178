// plainledger-cli mtd ...: filing the VAT return with HMRC (Making Tax Digital) from the command
// line, on the same client as DADOzuvide's window.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace cli {

// The boxes of the VAT return for a period, read from the books the tool works on: the words
// of DADOzuvide's command line and the books' Reports folder. False when the books could not be
// opened (the reason has been shown).
using BoxesFromBooks = std::function<bool(const std::string& from, const std::string& to,
                                          std::vector<std::string>* words,
                                          std::string* reportsFolder)>;

// Runs "mtd SUBCOMMAND ..." with the options given; the exit status.
int RunMtd(const std::vector<std::string>& positional,
           const std::map<std::string, std::string>& options, const BoxesFromBooks& books);

const std::vector<std::string>& MtdOptions(); // options that take a value
const std::vector<std::string>& MtdFlags();   // options that take none
extern const char* const kMtdSummary;
extern const char* const kMtdHelp;

} // namespace cli

// Reading a bank's CSV statement into the neutral statement: the file's layout recognised from
// its header line (or, for files without one, from the shape of its lines) among the built-in
// layouts, or given; every line read under it or refused with its line number and why.
// Santander's text download ("From: ... to ...", then Date:/Description:/Amount:/Balance:
// blocks) is read here too, as the other download its customers have, and so is Wise's
// transaction history, whose lines say by a Direction column which of two amounts is theirs.
#pragma once

#include "core/interchange/bank_layout.h"
#include "core/interchange/statement.h"
#include "core/interchange/statement_source.h"
#include "core/runtime/platform/os_file.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Reads the file at path under the built-in layout its header names. A file no layout
// recognises, or one that cannot be read at all (missing, no regular file, too large, empty,
// not text), gives a StatementFile with the sentence in `error`.
StatementFile ReadCsvStatementFile(const std::string& path);
// The same under a layout the caller chose (a layout the user defined, or `--layout`).
StatementFile ReadCsvStatementFile(const std::string& path, const BankLayout& layout);

// The same for bytes held in memory; name stands for the file in messages.
StatementFile ReadCsvStatementBytes(std::string_view bytes, const std::string& name);
StatementFile ReadCsvStatementBytes(std::string_view bytes, const std::string& name,
                                    const BankLayout& layout);

// The built-in layout whose header (or shape) the text fits, or none. text is UTF-8, as
// DecodeText gives it.
std::optional<BankLayout> RecogniseLayout(std::string_view text);

// The first lines of a file split into fields, for a form where the user names the columns of
// a layout: the separator found (or the layout's), and each line's fields as the file has them,
// with its line number.
struct CsvPreview {
    std::string error; // the sentence when the file cannot be read at all
    char separator = ',';
    std::vector<int> lines;
    std::vector<std::vector<std::string>> rows;
};
CsvPreview PreviewCsvFile(const std::string& path, std::size_t maxRows,
                          const BankLayout* layout = nullptr);
CsvPreview PreviewCsvBytes(std::string_view bytes, const std::string& name, std::size_t maxRows,
                           const BankLayout* layout = nullptr);

// QIF: export of the whole data set as QIF-style text records (with record types of our own for
// VAT rates and regular transactions), and import of such files, including transaction files
// from other programs with split lines.
#pragma once

#include "core/database/books.h"
#include "core/interchange/line_reader.h"
#include "core/model/data_set.h"

#include <cstdint>
#include <string>

namespace App {
// Writes the QIF file (the previous one is kept as "_bak"). Returns 0, or the error that kept
// the file from being written completely; the status line says what went wrong.
int32_t DoExPortQIF(Books& books, const std::string& path);
} // namespace App

// Adds what a QIF file holds to the lists in memory; nothing reaches the database file before
// the next Save. Returns 0, or the error that stopped the reading (shown in the status line);
// what was read before the error stays.
int32_t ImportQif(Books& books, const std::string& path);

// Adds the records of an opened QIF file to the lists.
void ReadQif(DataSet& data, LineReader& reader);

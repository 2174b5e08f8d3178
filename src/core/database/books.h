// Everything one open set of books needs: the data, its database file, the port to the user and
// the program folder (which holds "Database", "Backup" and "Reports").
#pragma once

#include "core/database/database.h"
#include "core/model/book_changes.h"
#include "core/model/data_set.h"
#include "core/model/user_port.h"

#include <string>

struct Books {
    explicit Books(UserPort& p) : port(p), db(data, p) {}

    UserPort& port;
    DataSet data;
    t_Database db;
    std::string programFolder;
    // Every change to the records is announced here (ledger operations, imports, restores).
    ChangeChannel changes;

    std::string DatabaseFolder() const { return programFolder + "/Database"; }
    std::string BackupFolder() const { return programFolder + "/Backup"; }
    std::string ReportsFolder() const { return programFolder + "/Reports"; }
};

#include "gui/forms/OtherForms.h"

#include "gui/app/myFrame.h"

#include "core/interchange/fix_format.h"
#include "core/interchange/qif_format.h"
#include "core/ledger/form_records.h"
#include "core/ledger/write_through.h"

#include <filesystem>
#include <system_error>

namespace {

std::string Absolute(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    return ec ? path : absolute.string();
}

// Shows what runs, runs it and reports how it ended.
template <typename Operation>
int32_t RunFileOperation(myFrame& frame, const char* status, const std::string& path,
                         Operation operation) {
    frame.ShowStatus(status);
    const int32_t result = operation(frame.GetBooks(), Absolute(path));
    frame.ShowResult(result);
    return result;
}

} // namespace

void DoFilterForm(myModelessDialog&) {}

int32_t CommitFileForm(myFrame& frame, int32_t kind, const std::string& path) {
    switch (kind) {
    case Forms::KIND_IMPORT_QIF: {
        const int32_t status = RunFileOperation(
            frame, "Reading data from QIF file", path,
            [](Books& books, const std::string& file) { return ImportQif(books, file); });
        frame.MarkUnsaved();
        return status;
    }
    case Forms::KIND_EXPORT_QIF:
        return RunFileOperation(frame, "Exporting data to QIF file", path, App::DoExPortQIF);
    case Forms::KIND_RESTORE_FIX: {
        const int32_t status =
            RunFileOperation(frame, "Restoring Database from FIX Backup file", path, RestoreFix);
        frame.MarkUnsaved();
        return status;
    }
    case Forms::KIND_BACKUP_FIX:
        return RunFileOperation(frame, "Backing up Data to FIX file", path, App::DoExPortFIX);
    default:
        return 0;
    }
}

int32_t CommitArchiveForm(myFrame& frame, const std::string& path, int32_t day) {
    return RunFileOperation(frame, "Archiving data", path,
                            [day](Books& books, const std::string& file) {
                                return Ledger::ArchiveOldData(books, file, day);
                            });
}

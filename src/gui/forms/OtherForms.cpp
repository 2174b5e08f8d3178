#include "gui/forms/OtherForms.h"

#include "gui/app/myFrame.h"
#include "gui/forms/FormGrid.h"
#include "gui/forms/myModelessDialog.h"

#include "core/interchange/fix_format.h"
#include "core/interchange/qif_format.h"
#include "core/ledger/write_through.h"
#include "core/runtime/calendar.h"

#include <wx/datectrl.h>
#include <wx/filepicker.h>

#include <string>

namespace {

// The file a file form names: its picker, or a plain text field.
std::string PathOf(const myModelessDialog& dialog, int slot) {
    if (auto* picker = dialog.Control<wxFilePickerCtrl>(slot))
        return picker->GetPath().utf8_string();
    if (auto* text = dialog.Control<wxTextCtrl>(slot)) return text->GetValue().utf8_string();
    return {};
}

// Shows what runs, runs it and reports how it ended.
template <typename Operation>
void RunFileOperation(myModelessDialog& dialog, const char* status, Operation operation) {
    myFrame& frame = dialog.Frame();
    frame.ShowStatus(status);
    frame.ShowResult(operation(frame.GetBooks(), PathOf(dialog, 0)));
}

} // namespace

void DoTransactionForm(myModelessDialog&, RecordNode*, int32_t) {}
void DoRegularTxForm(myModelessDialog&, RecordNode*, int32_t) {}
void CommitTransactionForm(myModelessDialog&) {}
void CommitRegularTxForm(myModelessDialog&) {}
void CommitMoveForm(myModelessDialog&) {}

void DoFilterForm(myModelessDialog&) {}
void CommitFilterForm(myModelessDialog&) {}

void CommitImportQifForm(myModelessDialog& dialog) {
    RunFileOperation(dialog, "Reading data from QIF file",
                     [](Books& books, const std::string& path) { return ImportQif(books, path); });
    // Whatever was read before a failure is in the lists and waits for Save.
    dialog.Frame().MarkUnsaved();
}

void CommitExportQifForm(myModelessDialog& dialog) {
    RunFileOperation(dialog, "Exporting data to QIF file", App::DoExPortQIF);
}

void CommitRestoreFixForm(myModelessDialog& dialog) {
    RunFileOperation(dialog, "Restoring Database from FIX Backup file", RestoreFix);
    dialog.Frame().MarkUnsaved();
}

void CommitBackupFixForm(myModelessDialog& dialog) {
    RunFileOperation(dialog, "Backing up Data to FIX file", App::DoExPortFIX);
}

void CommitArchiveForm(myModelessDialog& dialog) {
    int32_t day = 0;
    if (auto* picker = dialog.Control<wxDatePickerCtrl>(1)) {
        const wxDateTime date = picker->GetValue();
        if (date.IsValid())
            day =
                kem_make_day(date.GetYear(), static_cast<int>(date.GetMonth()) + 1, date.GetDay());
    }
    RunFileOperation(dialog, "Archiving data", [day](Books& books, const std::string& path) {
        return Ledger::ArchiveOldData(books, path, day);
    });
}
void CommitTransferForm(myModelessDialog&) {}
void CommitReconcileForm(myModelessDialog&) {}

void CommitReportForm(myModelessDialog&) {}
void CommitPropertiesForm(myModelessDialog&) {}

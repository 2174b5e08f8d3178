#include "gui/forms/FormCommit.h"

#include "gui/views/DisplayCommands.h"

#include "core/ledger/form_records.h"

bool CommitRecordImage(myFrame& frame, int32_t kind, const RecordImage& image, RecordNode* shown) {
    if (Forms::IsNewKind(kind)) return Display::DoGridNew(frame, image);
    return Display::DoGridEdit(frame, image, shown);
}

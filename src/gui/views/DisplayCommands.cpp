#include "gui/views/DisplayCommands.h"

#include "gui/app/myFrame.h"
#include "gui/views/myDisplay.h"

#include "core/ledger/record_changes.h"

namespace Display {

void OnGridRightClick(myDisplay& /*display*/, wxDataViewEvent& /*event*/) {}

void OnCommand(myFrame& /*frame*/, wxCommandEvent& /*event*/) {}

void DoEdit(myFrame& /*frame*/, RecordNode* /*record*/) {}

void DoGridNew(myFrame& frame, const RecordImage& image) {
    RecordNode* node = Ledger::GridNew(frame.GetBooks(), image);
    if (node && frame.CurrentDisplay()) frame.CurrentDisplay()->AppendRecordRow(node);
}

void DoGridEdit(myFrame& frame, const RecordImage& image, RecordNode* node) {
    if (Ledger::GridEdit(frame.GetBooks(), image, node) && frame.CurrentDisplay())
        frame.CurrentDisplay()->ReloadPage(true);
}

void DoGridDelete(myFrame& frame, RecordNode* node) {
    if (Ledger::GridDelete(frame.GetBooks(), node) && frame.CurrentDisplay())
        frame.CurrentDisplay()->ReloadPage(true);
}

void DoGridMerge(myFrame& frame, RecordNode* kept, RecordNode* other) {
    if (Ledger::GridMerge(frame.GetBooks(), kept, other) && frame.CurrentDisplay())
        frame.CurrentDisplay()->ReloadPage(true);
}

} // namespace Display

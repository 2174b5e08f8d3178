// The right-click commands of the displays and the four commit operations through which every
// record change passes.
#pragma once

#include "core/model/record_list.h"
#include "core/model/records.h"

class myDisplay;
class myFrame;
class wxCommandEvent;
class wxDataViewEvent;

namespace Display {

void OnGridRightClick(myDisplay& display, wxDataViewEvent& event);
void OnCommand(myFrame& frame, wxCommandEvent& event);
void DoEdit(myFrame& frame, RecordNode* record);

void DoGridNew(myFrame& frame, const RecordImage& image);
void DoGridEdit(myFrame& frame, const RecordImage& image, RecordNode* node);
void DoGridDelete(myFrame& frame, RecordNode* node);
void DoGridMerge(myFrame& frame, RecordNode* kept, RecordNode* other);

} // namespace Display

#include "gui/views/ListView.h"

#include "gui/app/MenuIds.h"
#include "gui/app/myFrame.h"
#include "gui/views/myDisplay.h"

#include <wx/panel.h>

ListView::ListView(myFrame& frame, int32_t listKind)
    : frame_(frame),
      display_(new myDisplay(frame.ViewPanel(), ID_DISPLAY, frame.GetBooks(), &frame.Filter())) {
    display_->SetListKind(listKind);
}

void ListView::Show(RecordNode* /*account*/) {
    display_->SetAccount(nullptr);
}

void ListView::Hide() {
    display_->Hide();
}

void ListView::Reload() {
    display_->ReloadPage(false);
}

void ListView::Layout(const wxRect& area) {
    frame_.ViewPanel()->SetSize(area);
    display_->SizeTo(area.width, area.height);
}

bool ListView::KeepsAccountSelection() const {
    // The regular transactions name their account; the other lists stand apart from it.
    return display_->GetListKind() == LIST_REGULAR_TX;
}

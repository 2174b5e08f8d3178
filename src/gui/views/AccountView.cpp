#include "gui/views/AccountView.h"

#include "gui/app/myFrame.h"
#include "gui/views/myDisplay.h"
#include "gui/views/myEntryPanel.h"

#include <wx/panel.h>

AccountView::AccountView(myFrame& frame) : ListView(frame, LIST_TRANSACTIONS) {}

void AccountView::Show(RecordNode* account) {
    display_->SetAccount(account);
}

void AccountView::Hide() {
    display_->Hide();
    frame_.EntryPanel()->Hide();
}

void AccountView::Reload() {
    display_->ReloadPage(false);
    frame_.EntryPanel()->Reset();
    frame_.EntryPanel()->Show();
}

void AccountView::Layout(const wxRect& area) {
    myEntryPanel* entry = frame_.EntryPanel();
    const int height = entry->NaturalHeight();
    frame_.ViewPanel()->SetSize(area.x, area.y, area.width, area.height - height);
    display_->SizeTo(area.width, area.height - height);
    entry->Place(area.x, area.y + area.height - height, area.width, height);
}

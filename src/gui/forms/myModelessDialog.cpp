#include "gui/forms/myModelessDialog.h"

#include "gui/app/myFrame.h"

#include "core/model/records.h"
#include "core/runtime/trace.h"

#include <wx/app.h>
#include <wx/button.h>

#include <limits>

wxBEGIN_EVENT_TABLE(myModelessDialog, wxDialog) EVT_BUTTON(wxID_OK, myModelessDialog::OnFormButton)
    EVT_BUTTON(wxID_CANCEL, myModelessDialog::OnFormButton)
        EVT_BUTTON(wxID_CLOSE, myModelessDialog::OnFormButton)
            EVT_CLOSE(myModelessDialog::OnFormClose) EVT_SHOW(myModelessDialog::OnFormShow)
                wxEND_EVENT_TABLE()

                    myModelessDialog::myModelessDialog(myFrame* parent)
    : wxDialog(parent, kWindowId, kProductTitle, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE, "dialog"),
      frame_(parent), mainSizer_(new wxBoxSizer(wxVERTICAL)),
      amountValidator_(2, nullptr, wxNUM_VAL_ZERO_AS_BLANK) {
    amountValidator_.SetMin(0.0);
    amountValidator_.SetMax(std::numeric_limits<double>::max());
}

void myModelessDialog::AddControl(void* record) {
    if (controlCount_ >= kMaxControls) return;
    controls_[controlCount_++] = record;
}

void myModelessDialog::AddControl(wxWindow* input) {
    if (controlCount_ >= kMaxControls) return;
    inputs_[controlCount_] = input;
    controls_[controlCount_++] = input;
}

wxWindow* myModelessDialog::InputWindow(int index) const {
    if (index < 0 || index >= controlCount_) return nullptr;
    return inputs_[index];
}

void* myModelessDialog::Slot(int index) const {
    if (index < 0 || index >= controlCount_) return nullptr;
    return controls_[index];
}

void myModelessDialog::AddButtonRow(bool commitLabel) {
    auto* buttons = new wxStdDialogButtonSizer();
    buttons->AddButton(new wxButton(this, wxID_OK, commitLabel ? "Commit" : ""));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, ""));
    buttons->Realize();
    mainSizer_->Add(buttons, 0, wxALIGN_CENTER | wxALL, 15);
}

void myModelessDialog::ShowForm(int32_t kind) {
    formKind_ = kind;
    SetSizerAndFit(mainSizer_);
    const wxSize size = GetSize();
    if (size.x < size.y * 3 / 2) SetSize(size.y * 3 / 2, size.y);
    Centre(wxBOTH);
    Show();
}

// Hidden is final: a form closed before the window system mapped it would otherwise appear when
// the mapping completes.
void myModelessDialog::OnFormShow(wxShowEvent& event) {
    if (finished_ && event.IsShown()) CallAfter([this] { Hide(); });
}

void myModelessDialog::OnFormButton(wxCommandEvent& event) {
    if (event.GetId() == wxID_OK) Commit();
    Finish();
}

void myModelessDialog::OnFormClose(wxCloseEvent& /*event*/) {
    Finish();
}

// Hidden is final: the main window destroys the form at its next idle pass.
void myModelessDialog::Finish() {
    finished_ = true;
    Hide();
    wxWakeUpIdle();
}

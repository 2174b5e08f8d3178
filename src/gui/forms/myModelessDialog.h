// The one form window every data-entry task shares: a modeless dialog whose builder adds labels
// and inputs, keeps the shown record and the inputs in numbered slots, and whose Commit runs the
// one operation its kind selects. At most one exists; the main window destroys it at idle time
// once it is hidden.
#pragma once

#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/valnum.h>

#include <array>
#include <cstdint>
#include <type_traits>

class myFrame;
struct RecordNode;

class myModelessDialog : public wxDialog {
public:
    static constexpr int kWindowId = 1002;
    static constexpr int kMaxControls = 11;

    explicit myModelessDialog(myFrame* parent);

    myFrame& Frame() const { return *frame_; }
    wxBoxSizer* MainSizer() const { return mainSizer_; }
    int32_t FormKind() const { return formKind_; }

    // The slots: a record form puts its record (or null) into slot 0, then its inputs in order.
    void AddControl(void* record);
    void AddControl(wxWindow* input);
    int32_t ControlCount() const { return controlCount_; }
    void* Slot(int index) const;
    // An input of the expected class, or the record in its slot; null for anything else.
    template <typename T> T* Control(int index) const {
        if constexpr (std::is_base_of_v<wxWindow, T>)
            return dynamic_cast<T*>(InputWindow(index));
        else
            return static_cast<T*>(Slot(index));
    }
    RecordNode* ShownRecord() const { return static_cast<RecordNode*>(Slot(0)); }

    // Two decimals, no minus sign, zero shown blank; attach to every amount field.
    const wxFloatingPointValidator<double>& AmountValidator() const { return amountValidator_; }

    // The standard OK/Cancel row; record forms label OK "Commit".
    void AddButtonRow(bool commitLabel);

    // Records the kind, sizes the form (never narrower than 1.5 times its height), centres and
    // shows it.
    void ShowForm(int32_t kind);

    // Runs the Commit action of the form's kind (the OK button does this, then hides the form).
    void Commit();

private:
    void OnFormButton(wxCommandEvent& event);
    void OnFormClose(wxCloseEvent& event);
    void OnFormShow(wxShowEvent& event);
    void Finish();
    wxWindow* InputWindow(int index) const;

    myFrame* frame_;
    wxBoxSizer* mainSizer_;
    int32_t formKind_ = 0;
    bool finished_ = false;
    int32_t controlCount_ = 0;
    std::array<void*, kMaxControls> controls_{};
    std::array<wxWindow*, kMaxControls> inputs_{};
    wxFloatingPointValidator<double> amountValidator_;

    wxDECLARE_EVENT_TABLE();
};

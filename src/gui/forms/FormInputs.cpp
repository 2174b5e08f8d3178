#include "gui/forms/FormInputs.h"

#include <wx/choice.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/textctrl.h>
#include <wx/validate.h>

namespace FormInputs {

wxArrayString Items(const std::vector<std::string>& texts) {
    wxArrayString items;
    for (const std::string& t : texts)
        items.Add(wxString::FromUTF8(t));
    return items;
}

wxDatePickerCtrl* DatePicker(wxWindow& parent, kem_day_t day) {
    if (day <= 0) day = kem_today();
    int32_t year = 0, month = 0, mday = 0;
    kem_split_day(day, &year, &month, &mday, nullptr);
    const wxDateTime when(static_cast<wxDateTime::wxDateTime_t>(mday),
                          static_cast<wxDateTime::Month>(month - 1), year);
    return new wxDatePickerCtrl(&parent, wxID_ANY, when, wxDefaultPosition, wxDefaultSize,
                                wxDP_DROPDOWN | wxDP_SHOWCENTURY);
}

kem_day_t DayOf(const wxDatePickerCtrl& picker) {
    const wxDateTime when = picker.GetValue();
    if (!when.IsValid()) return 0;
    return kem_make_day(when.GetYear(), when.GetMonth() + 1, when.GetDay());
}

wxChoice* Choice(wxWindow& parent, const std::vector<std::string>& texts, int selection) {
    auto* choice = new wxChoice(&parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, Items(texts));
    if (selection >= 0 && selection < static_cast<int>(texts.size())) choice->SetSelection(selection);
    return choice;
}

wxTextCtrl* Text(wxWindow& parent, const std::string& value, int maxLength,
                 const wxValidator* validator) {
    auto* text = new wxTextCtrl(&parent, wxID_ANY, wxString::FromUTF8(value), wxDefaultPosition,
                                wxDefaultSize, 0, validator ? *validator : wxDefaultValidator);
    text->SetMaxLength(static_cast<unsigned long>(maxLength));
    text->SetMinSize(
        wxSize(text->GetTextExtent(wxString('W', static_cast<size_t>(maxLength))).x * 3 / 4 + 16, -1));
    return text;
}

} // namespace FormInputs

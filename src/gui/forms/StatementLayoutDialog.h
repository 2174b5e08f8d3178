// The layout form: a CSV statement no layout recognises, its first rows shown as the reader
// splits them, and the choices that name its columns (date and its order, the amount or the
// debit and credit columns, the description and reference columns), the title lines, the
// separator, the decimal comma and the sign. OK keeps the layout with the books by its name
// (one undo step) and hands the name back, so the file is read under it.
#pragma once

#include "core/interchange/csv_statement.h"

#include <wx/dialog.h>

#include <functional>
#include <string>

class WindowContext;
class wxCheckBox;
class wxChoice;
class wxListCtrl;
class wxTextCtrl;

class StatementLayoutDialog : public wxDialog {
public:
    static constexpr int kWindowId = 1022;
    static constexpr std::size_t kPreviewRows = 12;

    StatementLayoutDialog(wxWindow* parent, WindowContext& context, std::string path,
                          std::function<void(const std::string&)> kept);

    wxListCtrl* rows = nullptr; // the file's first rows
    wxTextCtrl* name = nullptr;
    wxChoice* dateColumn = nullptr;
    wxChoice* dateOrder = nullptr;
    wxChoice* amountColumn = nullptr;
    wxChoice* debitColumn = nullptr;
    wxChoice* creditColumn = nullptr;
    wxTextCtrl* descriptionColumns = nullptr;
    wxChoice* referenceColumn = nullptr;
    wxTextCtrl* skipLines = nullptr;
    wxCheckBox* header = nullptr;
    wxChoice* separator = nullptr;
    wxCheckBox* decimalComma = nullptr;
    wxCheckBox* negate = nullptr;

private:
    // The rows and the column choices as the file splits under the separator chosen.
    void ShowRows();
    void OnOk();

    WindowContext& context_;
    std::string path_;
    std::function<void(const std::string&)> kept_;
    CsvPreview preview_;
};

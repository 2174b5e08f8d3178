// The statement import's pictures for the screenshot table: the preview of a bank's file, and
// the layout form for a file no layout knows.
#pragma once

#include "gui/app/myFrame.h"
#include "gui/context/MenuIds.h"
#include "gui/forms/StatementImportForm.h"
#include "gui/forms/StatementLayoutDialog.h"
#include "gui/forms/StatementLinesList.h"
#include "gui/forms/myModelessDialog.h"
#include "ui_input.h"

#include <wx/filepicker.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace statement_shots {

// The window is as high as the screen while the import form is pictured over it: the form is
// taller than the sample books' window.
inline wxSize g_frameSize;

inline StatementImportForm* OpenImport(myFrame& frame, const std::string& path) {
    g_frameSize = frame.GetSize();
    frame.SetSize(wxGetClientDisplayRect());
    if (RecordNode* account = frame.GetBooks().data.accounts.Find(kShotAccount))
        frame.ShowAccountAgain(account);
    constexpr int kBankingMenu = 3;
    ui::ChooseFromMenuBar(frame, kBankingMenu, ID_IMPORT_STATEMENT);
    myModelessDialog* dialog = frame.CurrentForm();
    StatementImportForm* form = dialog ? dialog->FormAs<StatementImportForm>() : nullptr;
    if (!form) return nullptr;
    form->picker->SetPath(wxString::FromUTF8(path));
    form->ReadFile();
    dialog->Centre(wxBOTH);
    return form;
}

inline void ShowPreview(myFrame& frame) {
    StatementImportForm* form =
        OpenImport(frame, std::string(PL_TEST_DATA_DIR) + "/statements/lloyds.csv");
    if (form) form->lines->SelectRow(1);
}

inline std::string UnknownFile() {
    return std::string(P_tmpdir) + "/plainledger-shot-mybank.csv";
}

inline void ShowLayoutForm(myFrame& frame) {
    std::ofstream(UnknownFile())
        << "Posted;Value;Details;Money Out;Money In;Ref;Left\n"
           "01/09/2026;01/09/2026;HMRC NDDS;1250,00;;DD0001;3 486,04\n"
           "28/09/2026;28/09/2026;CURTIS AND CO;180,00;;SO0412;3 306,04\n"
           "29/09/2026;29/09/2026;COSTA COFFEE 4411;2,50;;;3 303,54\n"
           "30/09/2026;30/09/2026;STRIPE PAYMENTS UK;;97,31;FP9931;3 400,85\n";
    StatementImportForm* form = OpenImport(frame, UnknownFile());
    if (!form || !form->LayoutForm()) return;
    form->LayoutForm()->Centre(wxBOTH);
}

inline void CloseImport(myFrame& frame) {
    if (myModelessDialog* dialog = frame.CurrentForm()) {
        if (auto* form = dialog->FormAs<StatementImportForm>(); form && form->LayoutForm())
            form->LayoutForm()->Destroy();
        dialog->Hide();
    }
    frame.SetSize(g_frameSize);
    std::remove(UnknownFile().c_str());
}

} // namespace statement_shots

static std::vector<Shot> StatementShots() {
    using namespace statement_shots;
    return {
        {"statement-import.png", ShowPreview, CloseImport},
        {"statement-layout-form.png", ShowLayoutForm, CloseImport},
    };
}

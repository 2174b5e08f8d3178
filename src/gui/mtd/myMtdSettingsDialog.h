// The filing settings: which HMRC, the VRN, the application's client ID and secret (from HMRC's
// Developer Hub) and the port of the sign-in redirect. Saved only when all of them are valid.
#pragma once

#include "core/mtd/mtd_session.h"

#include <wx/dialog.h>

class wxChoice;
class wxStaticText;
class wxTextCtrl;

class myMtdSettingsDialog : public wxDialog {
public:
    myMtdSettingsDialog(wxWindow* parent, mtd::MtdSession& session);

private:
    void OnOk();
    void UpdateAddress();

    mtd::MtdSession& session_;
    wxChoice* environment_ = nullptr;
    wxTextCtrl* address_ = nullptr;
    wxTextCtrl* vrn_ = nullptr;
    wxTextCtrl* clientId_ = nullptr;
    wxTextCtrl* secret_ = nullptr;
    wxTextCtrl* port_ = nullptr;
    wxStaticText* problem_ = nullptr;
};

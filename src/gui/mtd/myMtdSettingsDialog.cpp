#include "gui/mtd/myMtdSettingsDialog.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

wxString U(const std::string& s) {
    return wxString::FromUTF8(s.c_str());
}
std::string Narrow(const wxTextCtrl* t) {
    std::string s = t->GetValue().utf8_string();
    const auto first = s.find_first_not_of(" \t");
    const auto last = s.find_last_not_of(" \t");
    return first == std::string::npos ? "" : s.substr(first, last - first + 1);
}

} // namespace

myMtdSettingsDialog::myMtdSettingsDialog(wxWindow* parent, mtd::MtdSession& session)
    : wxDialog(parent, wxID_ANY, "Filing with HMRC - settings"), session_(session) {
    const mtd::MtdSettings& s = session_.settings;
    auto* grid = new wxFlexGridSizer(2, 6, 10);
    grid->AddGrowableCol(1);
    auto row = [&](const char* label, wxWindow* control) {
        grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(control, 1, wxEXPAND);
    };
    environment_ = new wxChoice(this, wxID_ANY);
    environment_->Append("HMRC's sandbox (test data only)");
    environment_->Append("HMRC (real VAT returns)");
    environment_->Append("A stand-in of HMRC's sandbox at this address");
    environment_->SetSelection(s.environment == "sandbox" ? 0 : s.environment == "production" ? 1 : 2);
    address_ = new wxTextCtrl(this, wxID_ANY,
                              s.environment == "sandbox" || s.environment == "production"
                                  ? wxString("http://127.0.0.1:8089")
                                  : U(s.environment));
    vrn_ = new wxTextCtrl(this, wxID_ANY, U(s.vrn));
    clientId_ = new wxTextCtrl(this, wxID_ANY, U(s.clientId), wxDefaultPosition, wxSize(320, -1));
    secret_ = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD);
    std::string kept, error;
    const bool haveSecret =
        session_.store->Get({"client-secret", s.ApiBase(), s.clientId}, &kept, &error) &&
        !kept.empty();
    secret_->SetHint(haveSecret ? "kept (type a new one to replace it)" : "not set");
    port_ = new wxTextCtrl(this, wxID_ANY, wxString::Format("%d", s.redirectPort));
    environment_->SetName("environment");
    address_->SetName("address");
    vrn_->SetName("vrn");
    clientId_->SetName("client-id");
    secret_->SetName("client-secret");
    port_->SetName("redirect-port");
    row("&HMRC:", environment_);
    row("&Address:", address_);
    row("&VAT registration number:", vrn_);
    row("Client &ID:", clientId_);
    row("Client &secret:", secret_);
    row("&Redirect port:", port_);

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 0, wxEXPAND | wxALL, 12);
    auto* note = new wxStaticText(
        this, wxID_ANY,
        U("Register an application in HMRC's Developer Hub, subscribe it to the VAT (MTD) API and\n"
          "give it the redirect URI http://localhost:PORT/callback. The client secret and HMRC's\n"
          "tokens are kept in " + session_.store->Where() + "."));
    top->Add(note, 0, wxLEFT | wxRIGHT, 12);
    problem_ = new wxStaticText(this, wxID_ANY, "");
    problem_->SetForegroundColour(*wxRED);
    top->Add(problem_, 0, wxEXPAND | wxALL, 12);
    top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxBOTTOM | wxRIGHT, 12);
    SetSizerAndFit(top);

    environment_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { UpdateAddress(); });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOk(); }, wxID_OK);
    UpdateAddress();
}

void myMtdSettingsDialog::UpdateAddress() {
    address_->Enable(environment_->GetSelection() == 2);
}

void myMtdSettingsDialog::OnOk() {
    mtd::MtdSettings s = session_.settings;
    const int env = environment_->GetSelection();
    s.environment = env == 0 ? "sandbox" : env == 1 ? "production" : Narrow(address_);
    s.vrn = Narrow(vrn_);
    s.clientId = Narrow(clientId_);
    std::string problem = mtd::CheckEnvironment(s.environment);
    long port = -1;
    if (problem.empty() && !mtd::ValidVrn(s.vrn))
        problem = "The VAT registration number must be nine digits.";
    if (problem.empty() && s.clientId.empty()) problem = "Give the client ID of your application.";
    if (problem.empty() && (!port_->GetValue().ToLong(&port) || port < 0 || port > 65535))
        problem = "The redirect port is a number from 1 to 65535.";
    std::string error;
    if (problem.empty()) {
        s.redirectPort = static_cast<int>(port);
        if (!session_.Apply(s, &error)) problem = error;
    }
    const std::string secret = secret_->GetValue().utf8_string();
    if (problem.empty() && !secret.empty() && !session_.SetClientSecret(secret, &error))
        problem = error;
    if (!problem.empty()) {
        problem_->SetLabel(U(problem));
        GetSizer()->SetSizeHints(this);
        return;
    }
    EndModal(wxID_OK);
}

#include "gui/mtd/myVatFilingFrame.h"

#include "gui/mtd/myMtdSettingsDialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/display.h>
#include <wx/gdicmn.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

namespace {

myVatFilingFrame::BrowserOpener& Browser() {
    static myVatFilingFrame::BrowserOpener opener;
    return opener;
}

wxString U(const std::string& s) {
    return wxString::FromUTF8(s.c_str());
}

const char* const kBoxLabels[9] = {
    "VAT due on sales and other outputs",
    "VAT due on acquisitions from EU member states",
    "Total VAT due (box 1 + box 2)",
    "VAT reclaimed on purchases and other inputs",
    "Net VAT to pay to HMRC or reclaim",
    "Total value of sales and other outputs, excluding VAT",
    "Total value of purchases and other inputs, excluding VAT",
    "Total value of goods supplied to EU member states, excluding VAT",
    "Total value of acquisitions from EU member states, excluding VAT",
};

// A label broken into lines of at most width characters, at spaces.
std::string WrapText(const std::string& text, std::size_t width) {
    std::string out, line;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(start, end - start);
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            out += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        start = end + 1;
    }
    return out + line;
}

std::string StatusName(const std::string& s) {
    return s == "O" ? "open" : s == "F" ? "filed" : s;
}

} // namespace

void myVatFilingFrame::SetBrowser(BrowserOpener opener) {
    Browser() = std::move(opener);
}

myVatFilingFrame::myVatFilingFrame(mtd::MtdSession& session, const mtd::HandOff& handOff,
                                   std::string returnPath)
    : wxFrame(nullptr, wxID_ANY, "DADOzuvide - file the VAT return with HMRC"),
      session_(session), handOff_(handOff), returnPath_(std::move(returnPath)),
      receiptPath_(mtd::ReceiptPathFor(returnPath_)) {
    Build();
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        // Stop what runs (a sign-in waits for the browser) and wait for it to end.
        session_.cancel = true;
        if (worker_.joinable()) worker_.join();
        event.Skip();
    });
    CallAfter([this] { Start(); });
}

myVatFilingFrame::~myVatFilingFrame() {
    session_.cancel = true;
    if (worker_.joinable()) worker_.join();
}

void myVatFilingFrame::Build() {
    auto* panel = new wxPanel(this);
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* heading = new wxStaticText(panel, wxID_ANY, U("VAT return for " + PeriodText()));
    heading->SetFont(heading->GetFont().Bold().Larger());
    vrn_ = new wxStaticText(panel, wxID_ANY, "");
    auto* head = new wxBoxSizer(wxHORIZONTAL);
    head->Add(heading, 1, wxALIGN_CENTER_VERTICAL);
    head->Add(vrn_, 0, wxALIGN_CENTER_VERTICAL);
    top->Add(head, 0, wxEXPAND | wxALL, 10);

    const mtd::VatReturn& b = handOff_.boxes;
    const std::string values[9] = {
        mtd::PoundsText(b.box1), mtd::PoundsText(b.box2), mtd::PoundsText(b.box3),
        mtd::PoundsText(b.box4), mtd::PoundsText(b.box5), std::to_string(b.box6),
        std::to_string(b.box7),  std::to_string(b.box8),  std::to_string(b.box9)};
    auto* boxes = new wxFlexGridSizer(3, 4, 16);
    boxes->AddGrowableCol(1);
    for (int i = 0; i < 9; ++i) {
        auto* number = new wxStaticText(panel, wxID_ANY, wxString::Format("%d", i + 1));
        auto* label = new wxStaticText(panel, wxID_ANY, kBoxLabels[i]);
        auto* value = new wxStaticText(panel, wxID_ANY, U(values[i]), wxDefaultPosition,
                                       wxDefaultSize, wxALIGN_RIGHT);
        if (i == 2 || i == 4) {
            for (wxStaticText* t : {number, label, value})
                t->SetFont(t->GetFont().Bold());
        }
        boxes->Add(number, 0, wxALIGN_RIGHT);
        boxes->Add(label, 1, wxEXPAND);
        boxes->Add(value, 0, wxALIGN_RIGHT);
    }
    top->Add(boxes, 0, wxEXPAND | wxLEFT | wxRIGHT, 14);

    top->Add(new wxStaticText(panel, wxID_ANY, "HMRC's VAT obligations"), 0,
             wxLEFT | wxTOP | wxRIGHT, 10);
    obligations_ = new wxListCtrl(panel, wxID_ANY, wxDefaultPosition, wxSize(-1, 110),
                                  wxLC_REPORT | wxLC_SINGLE_SEL);
    const char* columns[] = {"Start", "End", "Due", "Status", "Period key", "Received"};
    for (int i = 0; i < 6; ++i)
        obligations_->AppendColumn(columns[i], wxLIST_FORMAT_LEFT, i == 4 ? 90 : 100);
    top->Add(obligations_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);

    declaration_ = new wxCheckBox(panel, wxID_ANY, U(WrapText(mtd::kDeclaration, 84)));
    top->Add(declaration_, 0, wxEXPAND | wxALL, 10);

    message_ = new wxStaticText(panel, wxID_ANY, "");
    // Room for a sentence of three lines, so the buttons never move or clip.
    message_->SetMinSize(wxSize(-1, 3 * message_->GetCharHeight() + 4));
    top->Add(message_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);

    receipt_ = new wxTextCtrl(panel, wxID_ANY, "", wxDefaultPosition, wxSize(-1, 200),
                              wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP);
    receipt_->SetFont(wxFont(wxFontInfo(9).Family(wxFONTFAMILY_TELETYPE)));
    receipt_->Hide();
    top->Add(receipt_, 0, wxEXPAND | wxALL, 10);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    settings_ = new wxButton(panel, wxID_ANY, "S&ettings...");
    signIn_ = new wxButton(panel, wxID_ANY, "Sign &in to HMRC");
    fetch_ = new wxButton(panel, wxID_ANY, "&Fetch obligations");
    submit_ = new wxButton(panel, wxID_ANY, "&Submit");
    auto* close = new wxButton(panel, wxID_CLOSE, "&Close");
    buttons->Add(settings_, 0, wxRIGHT, 6);
    buttons->Add(signIn_, 0, wxRIGHT, 6);
    buttons->Add(fetch_, 0, wxRIGHT, 6);
    buttons->AddStretchSpacer();
    buttons->Add(submit_, 0, wxRIGHT, 6);
    buttons->Add(close, 0);
    top->Add(buttons, 0, wxEXPAND | wxALL, 10);
    panel->SetSizer(top);

    declaration_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { UpdateButtons(); });
    settings_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowSettings(); });
    signIn_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        SignInThen([this] { FetchObligations(); });
    });
    fetch_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { FetchObligations(); });
    submit_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { DoSubmit(false); });
    close->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Close(); });

    auto* frameSizer = new wxBoxSizer(wxVERTICAL);
    frameSizer->Add(panel, 1, wxEXPAND);
    SetSizerAndFit(frameSizer);
    SetMinSize(GetSize());
    UpdateButtons();
}

std::string myVatFilingFrame::PeriodText() const {
    return mtd::DisplayDate(handOff_.from) + " to " + mtd::DisplayDate(handOff_.to);
}

void myVatFilingFrame::Say(const std::string& text) {
    said_ = text;
    message_->SetLabel(U(text));
    message_->Wrap(GetClientSize().x - 24);
    Layout();
}

void myVatFilingFrame::UpdateButtons() {
    const bool idle = !busy_;
    vrn_->SetLabel(U("VRN " + (session_.settings.vrn.empty() ? std::string("not set")
                                                               : session_.settings.vrn)));
    settings_->Enable(idle && !filed_);
    signIn_->Enable(idle && setUp_ && !filed_);
    fetch_->Enable(idle && setUp_ && !filed_);
    declaration_->Enable(!filed_);
    submit_->Enable(idle && setUp_ && matched_ && !filed_ && declaration_->IsChecked());
    GetSizer()->Layout();
}

mtd::DisplayInfo myVatFilingFrame::Display() const {
    mtd::DisplayInfo info;
    const int depth = wxDisplayDepth();
    for (unsigned i = 0; i < wxDisplay::GetCount(); ++i) {
        const wxDisplay d(i);
        const wxRect r = d.GetGeometry();
        info.screens.push_back({r.width, r.height, d.GetScaleFactor(), depth});
    }
    const wxSize size = GetSize();
    info.windowWidth = size.x;
    info.windowHeight = size.y;
    return info;
}

void myVatFilingFrame::Run(std::function<mtd::Outcome()> work,
                           std::function<void(const mtd::Outcome&)> done) {
    if (busy_) return;
    busy_ = true;
    // The screens and window size of the moment, for the fraud prevention headers.
    session_.client->SetDisplay(Display());
    UpdateButtons();
    if (worker_.joinable()) worker_.join();
    worker_ = std::thread([this, work = std::move(work), done = std::move(done)] {
        const mtd::Outcome o = work();
        CallAfter([this, o, done] {
            if (worker_.joinable()) worker_.join();
            busy_ = false;
            done(o);
            UpdateButtons();
        });
    });
}

void myVatFilingFrame::Start() {
    const mtd::Outcome ready = session_.client->CheckSetUp();
    setUp_ = ready.ok();
    UpdateButtons();
    if (!setUp_) {
        Say(ready.message + " Press Settings to set up filing with HMRC.");
        return;
    }
    if (!session_.client->HasAuthority()) {
        SignInThen([this] { FetchObligations(); });
        return;
    }
    FetchObligations();
}

void myVatFilingFrame::SignInThen(std::function<void()> next) {
    Say("Sign in to HMRC in your browser to give this program the authority to file the "
        "business's VAT returns...");
    mtd::MtdClient* client = session_.client.get();
    std::atomic<bool>* cancel = &session_.cancel;
    Run(
        [this, client, cancel] {
            return client->SignIn(
                [this](const std::string& address) {
                    if (Browser()) return Browser()(address);
                    CallAfter([this, address] {
                        bool opened;
                        {
                            wxLogNull quiet; // a failure is said in the window, not in a box
                            opened = wxLaunchDefaultBrowser(U(address));
                        }
                        if (opened) return;
                        Say("No browser could be started for HMRC's sign-in. Open the address "
                            "below in a browser; this window waits for HMRC's answer.");
                        receipt_->SetValue(U(address));
                        receipt_->Show();
                        Layout();
                    });
                    return true;
                },
                cancel);
        },
        [this, next](const mtd::Outcome& o) {
            if (!o.ok()) {
                Say(o.message);
                return;
            }
            Say("Signed in to HMRC.");
            if (next) CallAfter(next);
        });
}

void myVatFilingFrame::FetchObligations() {
    Say("Asking HMRC for the VAT obligations...");
    mtd::MtdClient* client = session_.client.get();
    const std::string from = handOff_.from, to = handOff_.to;
    auto found = std::make_shared<std::vector<mtd::Obligation>>();
    Run([client, from, to, found] { return client->Obligations(from, to, "", found.get()); },
        [this, found](const mtd::Outcome& o) {
            if (o.kind == mtd::OutcomeKind::NeedSignIn) {
                Say(o.message);
                SignInThen([this] { FetchObligations(); });
                return;
            }
            list_ = o.ok() ? *found : std::vector<mtd::Obligation>{};
            ShowObligations();
            if (!o.ok() && o.code != "NOT_FOUND") Say(o.message);
        });
}

void myVatFilingFrame::ShowObligations() {
    obligations_->DeleteAllItems();
    matched_ = false;
    long match = -1;
    const mtd::Obligation* matching = nullptr;
    for (const mtd::Obligation& ob : list_) {
        const long row = obligations_->InsertItem(obligations_->GetItemCount(),
                                                  U(mtd::DisplayDate(ob.start)));
        obligations_->SetItem(row, 1, U(mtd::DisplayDate(ob.end)));
        obligations_->SetItem(row, 2, U(mtd::DisplayDate(ob.due)));
        obligations_->SetItem(row, 3, U(StatusName(ob.status)));
        obligations_->SetItem(row, 4, U(ob.periodKey));
        obligations_->SetItem(row, 5, U(mtd::DisplayDate(ob.received)));
        if (ob.start == handOff_.from && ob.end == handOff_.to) {
            match = row;
            matching = &ob;
        }
    }
    if (!matching) {
        std::string open;
        for (const mtd::Obligation& ob : list_)
            if (ob.Open())
                open += (open.empty() ? "" : ", ") + mtd::DisplayDate(ob.start) + " to " +
                        mtd::DisplayDate(ob.end);
        Say("HMRC has no open VAT obligation for exactly " + PeriodText() + "." +
            (open.empty() ? " There is nothing to file for it."
                          : " Its open periods are " + open +
                                ": choose the VAT period to match one of them."));
        UpdateButtons();
        return;
    }
    matched_ = true;
    obligations_->SetItemState(match, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    obligations_->SetItemFont(match, obligations_->GetFont().Bold());
    if (matching->Open())
        Say("HMRC's open obligation for this period has the period key " + matching->periodKey +
            ", due " + mtd::DisplayDate(matching->due) +
            ". Check the boxes, tick the declaration and press Submit.");
    else
        Say("HMRC already has a VAT return for this period (received " +
            mtd::DisplayDate(matching->received) +
            "). Submit checks whether it is this one; nothing is filed twice.");
    UpdateButtons();
}

void myVatFilingFrame::DoSubmit(bool afterSignIn) {
    if (!declaration_->IsChecked()) {
        Say("Tick HMRC's declaration first.");
        return;
    }
    Say("Sending the VAT return to HMRC...");
    mtd::MtdClient* client = session_.client.get();
    const mtd::HandOff h = handOff_;
    auto receipt = std::make_shared<mtd::Receipt>();
    auto found = std::make_shared<std::vector<mtd::Obligation>>();
    Run(
        [client, h, receipt, found] {
            return mtd::FileForPeriod(*client, h.boxes, h.from, h.to, true, receipt.get(),
                                      found.get());
        },
        [this, receipt, found, afterSignIn](const mtd::Outcome& o) {
            if (o.kind == mtd::OutcomeKind::NeedSignIn && !afterSignIn) {
                Say(o.message);
                SignInThen([this] { DoSubmit(true); });
                return;
            }
            if (!found->empty()) {
                list_ = *found;
                ShowObligations();
            }
            if (!o.ok()) {
                Say(o.message);
                return;
            }
            filed_ = true;
            // The period's obligation is fulfilled now.
            for (long row = 0; row < obligations_->GetItemCount(); ++row) {
                if (obligations_->GetItemText(row, 4).utf8_string() != receipt->periodKey)
                    continue;
                obligations_->SetItem(row, 3, "filed");
                if (receipt->processingDate.size() >= 10)
                    obligations_->SetItem(row, 5,
                                          U(mtd::DisplayDate(receipt->processingDate.substr(0, 10))));
            }
            receipt_->SetValue(U(mtd::ReceiptText(*receipt)));
            receipt_->Show();
            std::string error;
            const bool kept = mtd::WriteReceipt(receiptPath_, *receipt, &error);
            Say((receipt->filedEarlier ? o.message : std::string("HMRC has the VAT return.")) +
                (kept ? " The receipt is kept in " + receiptPath_ + "."
                      : " The receipt could not be kept (" + error +
                            "): copy it from this window."));
            GetSizer()->SetSizeHints(this);
            Layout();
        });
}

void myVatFilingFrame::ShowSettings() {
    myMtdSettingsDialog dialog(this, session_);
    if (dialog.ShowModal() != wxID_OK) return;
    list_.clear();
    ShowObligations();
    Start();
}

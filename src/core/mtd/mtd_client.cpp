#include "core/mtd/mtd_client.h"

#include "core/mtd/oauth.h"
#include "core/runtime/trace.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <ctime>
#include <thread>

namespace mtd {

namespace {

// HMRC takes 3 requests a second from an application; a little under that leaves room.
constexpr auto kCallSpacing = std::chrono::milliseconds(350);
// The reports' trace switch: filing is the VAT report's last step. Entries name the operation
// only; no token, secret or answer of HMRC's is ever traced.
constexpr int kTraceSwitch = 6;
// A token this close to its end is refreshed before use.
constexpr int64_t kExpiryMargin = 60;

Outcome AlreadyHeld(const VatReturn& boxes, const Obligation& ob, const std::string& vrn,
                    Receipt* receipt);

int64_t Now() {
    return static_cast<int64_t>(std::time(nullptr));
}

int64_t Pence(const nlohmann::json& v) {
    return v.is_number() ? static_cast<int64_t>(std::llround(v.get<double>() * 100)) : 0;
}
int64_t Pounds(const nlohmann::json& v) {
    return v.is_number() ? static_cast<int64_t>(std::llround(v.get<double>())) : 0;
}

std::string Text(const nlohmann::json& object, const char* key) {
    if (!object.is_object() || !object.contains(key)) return "";
    const auto& v = object[key];
    return v.is_string() ? v.get<std::string>() : v.dump();
}

} // namespace

MtdClient::MtdClient(MtdSettings settings, SecretStore& store, HttpTransport& http,
                     FraudContext context)
    : settings_(std::move(settings)), store_(store), http_(http), context_(std::move(context)) {}

void MtdClient::SetDisplay(const DisplayInfo& display) {
    std::lock_guard<std::mutex> hold(mutex_);
    display_ = display;
}

void MtdClient::SetTestScenario(const std::string& scenario) {
    std::lock_guard<std::mutex> hold(mutex_);
    scenario_ = scenario;
}

SecretKey MtdClient::Key(const std::string& kind) const {
    return {kind, settings_.ApiBase(), settings_.clientId};
}

Outcome MtdClient::ClientSecret(std::string* secret) {
    std::string error;
    if (store_.Get(Key("client-secret"), secret, &error) && !secret->empty()) return Outcome{};
    if (!error.empty()) return Outcome::Fail(OutcomeKind::LocalError, error + ".");
    return Outcome::Fail(OutcomeKind::NotSetUp, MissingSettings(settings_, false));
}

Outcome MtdClient::CheckSetUp() {
    const std::string missing = MissingSettings(settings_, true);
    if (!missing.empty()) return Outcome::Fail(OutcomeKind::NotSetUp, missing);
    std::string secret;
    return ClientSecret(&secret);
}

bool MtdClient::HasAuthority() {
    std::optional<Tokens> t;
    return ReadTokens(&t).ok() && t.has_value();
}

Outcome MtdClient::ReadTokens(std::optional<Tokens>* tokens) {
    tokens->reset();
    std::string text, error;
    if (!store_.Get(Key("tokens"), &text, &error)) {
        if (!error.empty()) return Outcome::Fail(OutcomeKind::LocalError, error + ".");
        return Outcome{};
    }
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object() || Text(j, "access_token").empty()) return Outcome{};
    Tokens t;
    t.access = Text(j, "access_token");
    t.refresh = Text(j, "refresh_token");
    t.expiresAt = j.value("expires_at", int64_t{0});
    t.scope = Text(j, "scope");
    *tokens = t;
    return Outcome{};
}

Outcome MtdClient::SaveTokens(const std::string& answer) {
    const nlohmann::json j = nlohmann::json::parse(answer, nullptr, false);
    if (!j.is_object() || Text(j, "access_token").empty() || Text(j, "refresh_token").empty())
        return Outcome::Fail(OutcomeKind::Refused, "HMRC's sign-in gave no usable token.");
    const int64_t lifetime = j.contains("expires_in") && j["expires_in"].is_number()
                                 ? j["expires_in"].get<int64_t>()
                                 : 14400;
    const nlohmann::json kept = {{"access_token", Text(j, "access_token")},
                                 {"refresh_token", Text(j, "refresh_token")},
                                 {"expires_at", Now() + lifetime},
                                 {"scope", Text(j, "scope")}};
    std::string error;
    if (!store_.Put(Key("tokens"), kept.dump(), &error))
        return Outcome::Fail(OutcomeKind::LocalError,
                             "The authority from HMRC could not be kept: " + error + ".");
    return Outcome{};
}

Outcome MtdClient::SignOut() {
    std::string error;
    if (!store_.Remove(Key("tokens"), &error))
        return Outcome::Fail(OutcomeKind::LocalError, error + ".");
    return Outcome{};
}

Outcome MtdClient::SignIn(const std::function<bool(const std::string&)>& openBrowser,
                          const std::atomic<bool>* cancel, std::chrono::seconds timeout) {
    kem_app_trace(kTraceSwitch, "MtdClient::SignIn");
    Outcome o = CheckSetUp();
    if (!o.ok()) return o;
    std::string why;
    if (!UrlAllowed(settings_.SignInUrl(), &why))
        return Outcome::Fail(OutcomeKind::NotSetUp, "HMRC's sign-in address " + why + ".");
    std::string secret;
    o = ClientSecret(&secret);
    if (!o.ok()) return o;

    LoopbackReceiver receiver;
    if (!receiver.Listen(settings_.redirectPort, &why))
        return Outcome::Fail(OutcomeKind::LocalError,
                             "The sign-in " + why +
                                 ". Close the program that uses that port, or choose another "
                                 "redirect port (and register it in HMRC's Developer Hub).");
    const std::string verifier = NewCodeVerifier();
    SignInRequest request;
    request.signInUrl = settings_.SignInUrl();
    request.clientId = settings_.clientId;
    request.redirectUri = settings_.RedirectUri(receiver.Port());
    request.state = NewCodeVerifier();
    request.codeChallenge = CodeChallengeS256(verifier);
    (void)openBrowser(AuthorizeAddress(request));

    const RedirectResult redirect = receiver.Wait(request.state, timeout, cancel);
    if (redirect.cancelled) return Outcome::Fail(OutcomeKind::Cancelled, redirect.error);
    if (!redirect.error.empty()) return Outcome::Fail(OutcomeKind::Refused, redirect.error);

    HttpResponse answer;
    o = PostToken({{"grant_type", "authorization_code"},
                   {"client_id", settings_.clientId},
                   {"client_secret", secret},
                   {"redirect_uri", request.redirectUri},
                   {"code", redirect.code},
                   {"code_verifier", verifier}},
                  &answer);
    if (!o.ok()) return o;
    return SaveTokens(answer.body);
}

Outcome MtdClient::PostToken(const std::vector<std::pair<std::string, std::string>>& fields,
                             HttpResponse* answer) {
    HttpRequest token;
    token.method = "POST";
    token.url = settings_.ApiBase() + "/oauth/token";
    token.timeoutSeconds = timeout_;
    token.headers = {{"Content-Type", "application/x-www-form-urlencoded"},
                     {"Accept", "application/json"}};
    token.body = FormEncode(fields); // the parameters go in the body, never in the address
    *answer = http_.Send(token);
    return TokenOutcomeOf(*answer);
}

Outcome MtdClient::Refresh(const Tokens& old) {
    kem_app_trace(kTraceSwitch, "MtdClient::Refresh");
    std::string secret;
    Outcome o = ClientSecret(&secret);
    if (!o.ok()) return o;
    HttpResponse answer;
    o = PostToken({{"grant_type", "refresh_token"},
                   {"client_id", settings_.clientId},
                   {"client_secret", secret},
                   {"refresh_token", old.refresh}},
                  &answer);
    if (o.kind == OutcomeKind::NeedSignIn) {
        // The refresh token is spent or the authority has ended: only a new sign-in helps.
        (void)SignOut();
        return o;
    }
    if (!o.ok()) return o;
    return SaveTokens(answer.body);
}

Outcome MtdClient::Access(std::string* token) {
    std::optional<Tokens> t;
    Outcome o = ReadTokens(&t);
    if (!o.ok()) return o;
    if (!t)
        return Outcome::Fail(OutcomeKind::NeedSignIn,
                             "Sign in to HMRC first, to give this program the authority to file "
                             "VAT returns for the business.");
    if (Now() >= t->expiresAt - kExpiryMargin) {
        o = Refresh(*t);
        if (!o.ok()) return o;
        o = ReadTokens(&t);
        if (!o.ok()) return o;
        if (!t) return Outcome::Fail(OutcomeKind::NeedSignIn, "Sign in to HMRC again.");
    }
    *token = t->access;
    return Outcome{};
}

void MtdClient::Pace() {
    std::lock_guard<std::mutex> hold(mutex_);
    const auto next = lastCall_ + kCallSpacing;
    const auto now = std::chrono::steady_clock::now();
    if (now < next) std::this_thread::sleep_for(next - now);
    lastCall_ = std::chrono::steady_clock::now();
}

HeaderList MtdClient::RequestHeaders() {
    DisplayInfo display;
    std::string scenario;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        display = display_;
        scenario = scenario_;
    }
    HeaderList headers = {{"Accept", "application/vnd.hmrc.1.0+json"},
                          {"User-Agent", context_.softwareName + "/" + context_.version}};
    for (auto& h : FormatFraudHeaders(context_, CollectDeviceFacts(display)))
        headers.push_back(std::move(h));
    if (!scenario.empty() && !settings_.IsProduction())
        headers.emplace_back("Gov-Test-Scenario", scenario);
    return headers;
}

Outcome MtdClient::Call(const std::string& method, const std::string& pathAndQuery,
                        const std::string& body, HttpResponse* response) {
    std::string token;
    Outcome o = Access(&token);
    if (!o.ok()) return o;
    int throttled = 0;
    for (int attempt = 0;; ++attempt) {
        HttpRequest request;
        request.method = method;
        request.url = settings_.ApiBase() + pathAndQuery;
        request.body = body;
        request.timeoutSeconds = timeout_;
        Pace();
        request.headers = RequestHeaders(); // collected just before the call
        request.headers.emplace_back("Authorization", "Bearer " + token);
        if (method == "POST") request.headers.emplace_back("Content-Type", "application/json");
        *response = http_.Send(request);
        o = OutcomeOf(*response);
        // An access token that ran out early: one refresh, one more try.
        if (attempt == 0 && response->status == 401 && o.code == "INVALID_CREDENTIALS") {
            std::optional<Tokens> t;
            Outcome r = ReadTokens(&t);
            if (r.ok() && t) r = Refresh(*t);
            if (!r.ok()) return r;
            r = Access(&token);
            if (!r.ok()) return r;
            continue;
        }
        // Over HMRC's rate (another run of the program may share it): HMRC asks for a pause
        // before trying again, and nothing was processed.
        if (o.kind == OutcomeKind::Throttled && throttled < 2) {
            ++throttled;
            std::this_thread::sleep_for(std::chrono::milliseconds(1100));
            continue;
        }
        return o;
    }
}

Outcome MtdClient::Obligations(const std::string& from, const std::string& to,
                               const std::string& status, std::vector<Obligation>* out) {
    kem_app_trace(kTraceSwitch, "MtdClient::Obligations");
    out->clear();
    if (!ValidVrn(settings_.vrn))
        return Outcome::Fail(OutcomeKind::NotSetUp, MissingSettings(settings_, true));
    std::string query = "?from=" + PercentEncode(from) + "&to=" + PercentEncode(to);
    if (!status.empty()) query += "&status=" + PercentEncode(status);
    HttpResponse response;
    Outcome o = Call("GET", "/organisations/vat/" + settings_.vrn + "/obligations" + query, "",
                     &response);
    if (!o.ok()) return o;
    const nlohmann::json j = nlohmann::json::parse(response.body, nullptr, false);
    if (!j.is_object() || !j.contains("obligations") || !j["obligations"].is_array())
        return Outcome::Fail(OutcomeKind::Refused, "HMRC's list of obligations could not be read.");
    for (const auto& e : j["obligations"]) {
        Obligation ob;
        ob.start = Text(e, "start");
        ob.end = Text(e, "end");
        ob.due = Text(e, "due");
        ob.status = Text(e, "status");
        ob.periodKey = Text(e, "periodKey");
        ob.received = Text(e, "received");
        out->push_back(ob);
    }
    return o;
}

Outcome MtdClient::Submit(const VatReturn& r, bool declared, Receipt* receipt) {
    kem_app_trace(kTraceSwitch, "MtdClient::Submit");
    if (!declared)
        return Outcome::Fail(OutcomeKind::Refused,
                             "Tick HMRC's declaration first: HMRC takes a return only when you "
                             "declare it true and complete.",
                             "NOT_FINALISED");
    if (const auto wrong = CheckBoxes(r)) return Outcome::Fail(OutcomeKind::Refused, *wrong);
    if (!ValidVrn(settings_.vrn))
        return Outcome::Fail(OutcomeKind::NotSetUp, MissingSettings(settings_, true));
    HttpResponse response;
    Outcome o = Call("POST", "/organisations/vat/" + settings_.vrn + "/returns",
                     SubmissionBody(r), &response);
    if (!o.ok()) return o;
    const nlohmann::json j = nlohmann::json::parse(response.body, nullptr, false);
    *receipt = Receipt{};
    receipt->vrn = settings_.vrn;
    receipt->periodKey = r.periodKey;
    receipt->boxes = r;
    receipt->processingDate = Text(j, "processingDate");
    receipt->formBundleNumber = Text(j, "formBundleNumber");
    receipt->paymentIndicator = Text(j, "paymentIndicator");
    receipt->chargeRefNumber = Text(j, "chargeRefNumber");
    receipt->receiptId = response.Header("Receipt-ID");
    receipt->receiptTimestamp = response.Header("Receipt-Timestamp");
    receipt->correlationId = response.Header("X-CorrelationId");
    return o;
}

Outcome MtdClient::ViewReturn(const std::string& periodKey, VatReturn* r) {
    kem_app_trace(kTraceSwitch, "MtdClient::ViewReturn");
    HttpResponse response;
    // A "#" in a period key would end the path; it goes as %23.
    Outcome o = Call("GET",
                     "/organisations/vat/" + settings_.vrn + "/returns/" + PercentEncode(periodKey),
                     "", &response);
    if (!o.ok()) return o;
    const nlohmann::json j = nlohmann::json::parse(response.body, nullptr, false);
    if (!j.is_object())
        return Outcome::Fail(OutcomeKind::Refused, "HMRC's copy of the return could not be read.");
    *r = VatReturn{};
    r->periodKey = Text(j, "periodKey");
    r->box1 = Pence(j.value("vatDueSales", nlohmann::json()));
    r->box2 = Pence(j.value("vatDueAcquisitions", nlohmann::json()));
    r->box3 = Pence(j.value("totalVatDue", nlohmann::json()));
    r->box4 = Pence(j.value("vatReclaimedCurrPeriod", nlohmann::json()));
    r->box5 = Pence(j.value("netVatDue", nlohmann::json()));
    r->box6 = Pounds(j.value("totalValueSalesExVAT", nlohmann::json()));
    r->box7 = Pounds(j.value("totalValuePurchasesExVAT", nlohmann::json()));
    r->box8 = Pounds(j.value("totalValueGoodsSuppliedExVAT", nlohmann::json()));
    r->box9 = Pounds(j.value("totalAcquisitionsExVAT", nlohmann::json()));
    return o;
}

Outcome MtdClient::ValidateFraudHeaders(std::string* body) {
    HttpResponse response;
    Outcome o = Call("GET", "/test/fraud-prevention-headers/validate", "", &response);
    *body = response.body;
    return o;
}

// ---- the filing ----

std::string DisplayDate(const std::string& iso) {
    if (iso.size() != 10) return iso;
    return iso.substr(8, 2) + "/" + iso.substr(5, 2) + "/" + iso.substr(0, 4);
}

Outcome FindObligation(MtdClient& client, const std::string& from, const std::string& to,
                       std::vector<Obligation>* all, Obligation* match) {
    const std::string period = DisplayDate(from) + " to " + DisplayDate(to);
    Outcome o = client.Obligations(from, to, "", all);
    if (o.code == "NOT_FOUND")
        return Outcome::Fail(OutcomeKind::Refused,
                             "HMRC lists no VAT obligation for " + period +
                                 ", so there is no return to file for it.",
                             o.code);
    if (!o.ok()) return o;
    for (const Obligation& ob : *all) {
        if (ob.start != from || ob.end != to) continue;
        *match = ob;
        if (ob.Open()) return o;
        return Outcome::Fail(OutcomeKind::Refused,
                             "HMRC already has the VAT return for " + period +
                                 (ob.received.empty() ? "" : " (received " +
                                                                 DisplayDate(ob.received) + ")") +
                                 "; there is nothing more to file for it.",
                             "ALREADY_FILED");
    }
    std::string open;
    for (const Obligation& ob : *all)
        if (ob.Open())
            open += (open.empty() ? "" : ", ") + DisplayDate(ob.start) + " to " +
                    DisplayDate(ob.end);
    return Outcome::Fail(OutcomeKind::Refused,
                         "HMRC has no open VAT obligation for exactly " + period + "." +
                             (open.empty() ? std::string()
                                           : " Its open periods are " + open +
                                                 ": choose the VAT period to match one of them."),
                         "NO_OPEN_OBLIGATION");
}

Outcome FileReturn(MtdClient& client, VatReturn boxes, const Obligation& obligation,
                   bool declared, Receipt* receipt) {
    boxes.periodKey = obligation.periodKey;
    Outcome o = client.Submit(boxes, declared, receipt);
    if (o.code == "DUPLICATE_SUBMISSION") {
        VatReturn held;
        if (!client.ViewReturn(obligation.periodKey, &held).ok()) return o;
        held.periodKey = boxes.periodKey;
        if (!(held == boxes))
            return Outcome::Fail(OutcomeKind::Refused,
                                 "HMRC already has a different VAT return for this period (box 5 "
                                 "there is " +
                                     PoundsText(held.box5) + ", here " + PoundsText(boxes.box5) +
                                     "). A filed return is not replaced; correct it as HMRC's "
                                     "guidance on VAT errors says.",
                                 "DUPLICATE_SUBMISSION");
        return AlreadyHeld(boxes, obligation, client.Settings().vrn, receipt);
    }
    if (!o.ok()) return o;
    receipt->start = obligation.start;
    receipt->end = obligation.end;
    return o;
}

namespace {

Outcome AlreadyHeld(const VatReturn& boxes, const Obligation& ob, const std::string& vrn,
                    Receipt* receipt) {
    *receipt = Receipt{};
    receipt->vrn = vrn;
    receipt->periodKey = boxes.periodKey;
    receipt->start = ob.start;
    receipt->end = ob.end;
    receipt->boxes = boxes;
    receipt->filedEarlier = true;
    Outcome o;
    o.message = "HMRC already had this VAT return (an earlier try reached HMRC); it was not "
                "filed again.";
    return o;
}

} // namespace

Outcome FileForPeriod(MtdClient& client, const VatReturn& boxes, const std::string& from,
                      const std::string& to, bool declared, Receipt* receipt,
                      std::vector<Obligation>* obligations, const std::string& periodKey) {
    if (!declared)
        return Outcome::Fail(OutcomeKind::Refused,
                             "Tick HMRC's declaration first: HMRC takes a return only when you "
                             "declare it true and complete.",
                             "NOT_FINALISED");
    Obligation match;
    Outcome o = FindObligation(client, from, to, obligations, &match);
    if (!periodKey.empty() && !match.periodKey.empty() && match.periodKey != periodKey)
        return Outcome::Fail(OutcomeKind::Refused,
                             "HMRC's obligation for " + DisplayDate(from) + " to " +
                                 DisplayDate(to) + " has the period key " + match.periodKey +
                                 ", not " + periodKey + ".",
                             "PERIOD_KEY_INVALID");
    if (o.code == "ALREADY_FILED") {
        VatReturn mine = boxes, held;
        mine.periodKey = match.periodKey;
        if (client.ViewReturn(match.periodKey, &held).ok()) {
            held.periodKey = match.periodKey;
            if (held == mine) return AlreadyHeld(mine, match, client.Settings().vrn, receipt);
        }
        return o;
    }
    if (!o.ok()) return o;
    return FileReturn(client, boxes, match, declared, receipt);
}

std::string ReceiptText(const Receipt& r) {
    std::string text;
    auto line = [&](const char* label, const std::string& value) {
        if (value.empty()) return;
        std::string l = label;
        l.resize(20, ' ');
        text += l + value + "\n";
    };
    text += r.filedEarlier ? "HMRC already held this VAT return; it was not filed again.\n"
                           : "HMRC received the VAT return.\n";
    line("VRN", r.vrn);
    line("Period", DisplayDate(r.start) + " to " + DisplayDate(r.end) + " (" + r.periodKey + ")");
    line("Processed", r.processingDate);
    line("Form bundle number", r.formBundleNumber);
    line("Receipt ID", r.receiptId);
    line("Receipt timestamp", r.receiptTimestamp);
    line("Payment", r.paymentIndicator == "DD"     ? "by Direct Debit (DD)"
                    : r.paymentIndicator == "BANK" ? "to or from your bank account (BANK)"
                                                   : r.paymentIndicator);
    line("Charge reference", r.chargeRefNumber);
    line("Correlation ID", r.correlationId);
    line("Box 5 (net VAT)", PoundsText(r.boxes.box5));
    return text;
}

std::string ReceiptJson(const Receipt& r) {
    const VatReturn& b = r.boxes;
    nlohmann::ordered_json j = {
        {"vrn", r.vrn},
        {"periodKey", r.periodKey},
        {"periodStart", r.start},
        {"periodEnd", r.end},
        {"filedEarlier", r.filedEarlier},
        {"processingDate", r.processingDate},
        {"formBundleNumber", r.formBundleNumber},
        {"paymentIndicator", r.paymentIndicator},
        {"chargeRefNumber", r.chargeRefNumber},
        {"receiptId", r.receiptId},
        {"receiptTimestamp", r.receiptTimestamp},
        {"correlationId", r.correlationId},
        {"return",
         {{"vatDueSales", PoundsText(b.box1)},
          {"vatDueAcquisitions", PoundsText(b.box2)},
          {"totalVatDue", PoundsText(b.box3)},
          {"vatReclaimedCurrPeriod", PoundsText(b.box4)},
          {"netVatDue", PoundsText(b.box5)},
          {"totalValueSalesExVAT", std::to_string(b.box6)},
          {"totalValuePurchasesExVAT", std::to_string(b.box7)},
          {"totalValueGoodsSuppliedExVAT", std::to_string(b.box8)},
          {"totalAcquisitionsExVAT", std::to_string(b.box9)}}},
    };
    return j.dump(2) + "\n";
}

std::string ReceiptPathFor(const std::string& returnPath) {
    const std::string ext = ".json";
    if (returnPath.size() > ext.size() &&
        returnPath.compare(returnPath.size() - ext.size(), ext.size(), ext) == 0)
        return returnPath.substr(0, returnPath.size() - ext.size()) + "_receipt.json";
    return returnPath + "_receipt.json";
}

bool WriteReceipt(const std::string& path, const Receipt& r, std::string* error) {
    return WriteWholeFile(path, ReceiptJson(r), 0644, error);
}

} // namespace mtd

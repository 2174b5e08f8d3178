// What came back from HMRC, as an outcome with a sentence a bookkeeper understands. HMRC's error
// bodies are {code, message[, errors[]]}; the real cause is often nested under INVALID_REQUEST or
// BUSINESS_ERROR, so the nested codes are read too.
#pragma once

#include "core/mtd/http_transport.h"

#include <string>

namespace mtd {

enum class OutcomeKind {
    Ok,
    NotSetUp,    // settings or the client secret missing
    NeedSignIn,  // no authority held, or it has ended
    Refused,     // HMRC (or our own checks) refused: sending again will not help
    Unreachable, // no answer: nothing reached HMRC
    Uncertain,   // no answer after the request went out: HMRC may have it
    Throttled,   // 429
    HmrcTrouble, // 5xx
    Cancelled,
    LocalError,  // a file or the keyring failed here
};

struct Outcome {
    OutcomeKind kind = OutcomeKind::Ok;
    long httpStatus = 0;
    std::string code;    // HMRC's code (the most telling nested one)
    std::string message; // the sentence for the user

    bool ok() const { return kind == OutcomeKind::Ok; }
    static Outcome Fail(OutcomeKind kind, std::string message, std::string code = "") {
        Outcome o;
        o.kind = kind;
        o.message = std::move(message);
        o.code = std::move(code);
        return o;
    }
};

// The sentence for one of HMRC's error codes (HMRC's own message when the code is unknown).
std::string SentenceFor(const std::string& code, const std::string& hmrcMessage);

// An answer of the VAT API (2xx is Ok).
Outcome OutcomeOf(const HttpResponse& response);
// An answer of the token endpoint (OAuth errors: invalid_grant, invalid_client, ...).
Outcome TokenOutcomeOf(const HttpResponse& response);

} // namespace mtd

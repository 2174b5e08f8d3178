// The pieces of HMRC's sign-in (OAuth 2.0 authorization code grant) for a program on the user's
// own machine: PKCE (S256) and state, the sign-in address, and the loopback receiver that takes
// the browser's redirect on http://localhost:PORT/callback.
#pragma once

#include <atomic>
#include <chrono>
#include <optional>
#include <string>

namespace mtd {

// base64url without padding.
std::string Base64Url(const std::string& bytes);
// The S256 code challenge of a verifier: base64url(SHA-256(verifier)).
std::string CodeChallengeS256(const std::string& verifier);
// A fresh code verifier (43 characters of base64url) or state value.
std::string NewCodeVerifier();

struct SignInRequest {
    std::string signInUrl; // HMRC's authorize endpoint
    std::string clientId;
    std::string redirectUri;
    std::string state;
    std::string codeChallenge;
};
// The address the browser is sent to (scopes read:vat and write:vat).
std::string AuthorizeAddress(const SignInRequest& r);

struct RedirectResult {
    std::string code;
    std::string error; // a sentence when the sign-in was refused, timed out or cancelled
    bool cancelled = false;
};

// Listens on this machine only (127.0.0.1 and ::1) for the one redirect of a sign-in.
class LoopbackReceiver {
public:
    LoopbackReceiver() = default;
    ~LoopbackReceiver();
    LoopbackReceiver(const LoopbackReceiver&) = delete;
    LoopbackReceiver& operator=(const LoopbackReceiver&) = delete;

    // port 0 takes a free port. False (error set) when the port cannot be had.
    bool Listen(int port, std::string* error);
    int Port() const { return port_; }

    // Waits for GET /callback with the expected state. An answer with another state is refused
    // (the browser is told so) and the wait goes on; other paths get "not found".
    RedirectResult Wait(const std::string& expectedState, std::chrono::seconds timeout,
                        const std::atomic<bool>* cancel);

private:
    int fds_[2] = {-1, -1};
    int port_ = 0;
};

} // namespace mtd

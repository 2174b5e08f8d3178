// Everything a program needs to file with HMRC, opened in one step: the configuration folder,
// the settings, the secret store, the transport, the device ID and the client. DADOzuvide's
// window and the command-line tool both start here.
#pragma once

#include "core/mtd/mtd_client.h"

#include <atomic>
#include <memory>
#include <string>

namespace mtd {

struct MtdSession {
    std::string folder; // the configuration folder
    MtdSettings settings;
    std::unique_ptr<SecretStore> store;
    std::unique_ptr<CurlTransport> http;
    FraudContext context;
    std::unique_ptr<MtdClient> client;

    // Turned true, it stops the call or the sign-in under way (a window that closes).
    std::atomic<bool> cancel{false};

    // Opens the session for the user's configuration; false (error set) when the folder or the
    // settings cannot be read.
    bool Open(std::string* error);
    // Makes the client again after the settings changed (and saves them).
    bool Apply(const MtdSettings& changed, std::string* error);
    // The client secret, kept in the secret store under the current settings.
    bool SetClientSecret(const std::string& secret, std::string* error);
};

// A copy of the return for the Reports folder: "VAT_Return_YYYY-MM-DD_HHMMSS.json" (then "_2",
// "_3", ... when that name is taken). The name is claimed by creating the file exclusively, so
// two filings in the same second never write over each other and nothing is written through a
// link. path holds the file written; false (error set) when none could be.
bool KeepReturnCopy(const std::string& reportsFolder, const VatReturn& r, std::string* path,
                    std::string* error);

// HMRC's declaration, shown beside the tick box and on the command line.
extern const char* const kDeclaration;

} // namespace mtd

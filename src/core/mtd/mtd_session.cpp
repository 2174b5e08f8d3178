#include "core/mtd/mtd_session.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef PL_VERSION
#define PL_VERSION "0"
#endif

namespace mtd {

const char* const kDeclaration =
    "When you submit this VAT information you are making a legal declaration that the "
    "information is true and complete. A false declaration can result in prosecution.";

bool MtdSession::Open(std::string* error) {
    folder = ConfigFolder(error);
    if (folder.empty()) return false;
    if (!LoadSettings(folder, &settings, error)) return false;
    store = OpenSecretStore(folder);
    http = std::make_unique<CurlTransport>(&cancel);
    std::string ignored; // a device ID that cannot be kept is made afresh next time
    context.deviceId = LoadOrCreateDeviceId(folder + "/device-id", &ignored);
    context.version = PL_VERSION;
    client = std::make_unique<MtdClient>(settings, *store, *http, context);
    return true;
}

bool MtdSession::Apply(const MtdSettings& changed, std::string* error) {
    if (!SaveSettings(folder, changed, error)) return false;
    settings = changed;
    client = std::make_unique<MtdClient>(settings, *store, *http, context);
    return true;
}

bool MtdSession::SetClientSecret(const std::string& secret, std::string* error) {
    const SecretKey key{"client-secret", settings.ApiBase(), settings.clientId};
    return secret.empty() ? store->Remove(key, error) : store->Put(key, secret, error);
}

bool KeepReturnCopy(const std::string& reportsFolder, const VatReturn& r, std::string* path,
                    std::string* error) {
    if (::mkdir(reportsFolder.c_str(), 0755) != 0 && errno != EEXIST) {
        if (error) *error = "cannot create " + reportsFolder + ": " + std::strerror(errno);
        return false;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H%M%S", &local);
    const std::string base = reportsFolder + "/VAT_Return_" + stamp;
    *path = base + ".json";
    int fd = -1;
    for (int n = 2;; ++n) {
        fd = ::open(path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) break;
        if (errno != EEXIST) {
            if (error) *error = "cannot create " + *path + ": " + std::strerror(errno);
            return false;
        }
        *path = base + "_" + std::to_string(n) + ".json";
    }
    const std::string text = ReturnFileText(r);
    std::size_t done = 0;
    int err = 0;
    while (done < text.size()) {
        const ssize_t w = ::write(fd, text.data() + done, text.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            err = w < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<std::size_t>(w);
    }
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err != 0) {
        ::unlink(path->c_str());
        if (error) *error = "cannot write " + *path + ": " + std::strerror(err);
        return false;
    }
    return true;
}

} // namespace mtd

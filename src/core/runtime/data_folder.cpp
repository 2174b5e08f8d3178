#include "core/runtime/data_folder.h"

#include "core/runtime/record_file.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string AccountHome() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir)
        return "";
    return found->pw_dir;
}

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

bool kem_is_system_program_folder(const std::string& folder) {
    static const char* const kSystemFolders[] = {
        "/bin",           "/sbin",           "/usr/bin",   "/usr/sbin",
        "/usr/local/bin", "/usr/local/sbin", "/usr/games", "/usr/local/games",
    };
    std::error_code ec;
    const std::filesystem::path given = std::filesystem::weakly_canonical(folder, ec);
    if (ec) return false;
    for (const char* system : kSystemFolders) {
        const std::filesystem::path real = std::filesystem::weakly_canonical(system, ec);
        if (!ec && real == given) return true;
    }
    return false;
}

std::string kem_choose_data_folder(const KemDataFolderFacts& facts) {
    if (facts.executableFolderWritable && !kem_is_system_program_folder(facts.executableFolder))
        return facts.executableFolder;
    std::string base = WithoutTrailingSlashes(facts.xdgDataHome);
    if (base.empty() || base[0] != '/') {
        const std::string home = WithoutTrailingSlashes(facts.home);
        if (home.empty() || home[0] != '/') return facts.executableFolder;
        base = (home == "/" ? "" : home) + "/.local/share";
    }
    return (base == "/" ? "" : base) + "/" + KEM_DATA_FOLDER_NAME;
}

KemDataFolderFacts kem_data_folder_facts() {
    KemDataFolderFacts facts;
    facts.executableFolder = kem_program_folder();
    facts.executableFolderWritable =
        !facts.executableFolder.empty() && ::access(facts.executableFolder.c_str(), W_OK | X_OK) == 0;
    facts.xdgDataHome = Env("XDG_DATA_HOME");
    facts.home = Env("HOME");
    if (facts.home.empty()) facts.home = AccountHome();
    return facts;
}

std::string kem_data_folder() {
    return kem_choose_data_folder(kem_data_folder_facts());
}

bool kem_make_folder_path(const std::string& folder) {
    if (folder.empty()) return false;
    struct stat st {};
    std::string path;
    std::size_t from = 0;
    while (from <= folder.size()) {
        std::size_t cut = folder.find('/', from);
        if (cut == std::string::npos) cut = folder.size();
        path = folder.substr(0, cut);
        from = cut + 1;
        if (path.empty()) continue; // the root
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

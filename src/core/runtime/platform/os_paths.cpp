#include "core/runtime/platform/os_paths.h"

#include <sys/stat.h>

bool kem_os_path_taken(const char* path) {
    struct stat st {};
    return ::lstat(path, &st) == 0;
}

bool kem_os_leads_to_folder(const char* path) {
    struct stat st {};
    return ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

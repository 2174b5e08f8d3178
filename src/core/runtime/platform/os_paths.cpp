/*
 * Examines the name itself with lstat, so a link that leads nowhere still counts as taken.
 */
#include "core/runtime/platform/os_paths.h"

#include <sys/stat.h>

bool kem_os_path_taken(const char* path) {
    struct stat st {};
    return ::lstat(path, &st) == 0;
}

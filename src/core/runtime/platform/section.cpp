/*
 * Builds shared memory from a mapped file whose name is claimed by an flock. Creation opens the
 * file, takes the lock, and only then empties, sizes and maps it. The descriptor is kept in the
 * section because closing it gives the lock up. Detaching undoes this and leaves the section ready
 * to be created again.
 */
#include "core/runtime/platform/section.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* temp_folder() {
    const char* value = std::getenv("KEM_TEMP");
    if (value == nullptr) {
        // The name as looked up, then in upper case: on POSIX both are "KEM_TEMP".
        std::string upper = "KEM_TEMP";
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        value = std::getenv(upper.c_str());
    }
    return value;
}

} // namespace

// With the folder "/tmp" and the name "A" the path is "/tmp/KEMMEM_A.map"; with no folder it is
// "KEMMEM_A.map", relative to the current one. A path too long for out is cut short.
void kem_mem_section_path(char* out, std::size_t size, const char* name) {
    const char* folder = temp_folder();
    std::string path;
    if (folder != nullptr && *folder != '\0') {
        path = folder;
        if (path.back() != '/' && path.back() != '\\') path += '/';
    }
    path += "KEMMEM_";
    path += name;
    path += ".map";
    std::snprintf(out, size, "%s", path.c_str());
}

int32_t kem_mem_create_system_section(kem_section* out, const char* name, int32_t pages) {
    const long page = sysconf(_SC_PAGESIZE) > 0 ? sysconf(_SC_PAGESIZE) : 4096;
    // A page in the argument is 512 bytes, while the mapping covers whole system pages. Nine pages
    // are 4608 bytes, which become 8192 with 4096-byte system pages.
    std::size_t size = static_cast<std::size_t>(pages) * 512;
    size = (size + page - 1) / page * page;

    // A section still in use is given up first, file included; otherwise its mapping and lock
    // would be lost when the fields are overwritten.
    if (out->first != nullptr) kem_mem_detach_section(out, true);
    kem_mem_section_path(out->path, sizeof out->path, name);
    // Leaves room for "_bak" and the closing null. It also catches a path that was cut to fit,
    // since that one fills the buffer.
    if (std::strlen(out->path) + 5 >= sizeof out->path) return ENAMETOOLONG;

    // The lock decides who owns the name, so an instance that runs keeps its file: nothing is
    // deleted or truncated before the lock is ours.
    int fd = open(out->path, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // A lock held elsewhere is reported as EEXIST, so callers can tell a name in use from
        // other failures. errno is saved before close can change it.
        int err = errno == EWOULDBLOCK ? EEXIST : errno;
        close(fd);
        return err;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        int err = errno;
        close(fd);
        return err;
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        return EINVAL;
    }
    std::string bak = std::string(out->path) + "_bak";
    unlink(bak.c_str());
    // Made anew: old contents go, the mode is ours alone.
    if (fchmod(fd, 0600) != 0 || ftruncate(fd, 0) != 0 ||
        ftruncate(fd, static_cast<off_t>(size)) != 0) {
        int err = errno;
        close(fd);
        return err;
    }
    void* base = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (base == MAP_FAILED) {
        int err = errno;
        close(fd);
        return err;
    }
    // The fields are set only now, so a failed creation leaves first null and lock_fd at -1. last
    // is the last byte itself, not one past it.
    out->first = static_cast<unsigned char*>(base);
    out->last = out->first + size - 1;
    out->size = size;
    out->lock_fd = fd;
    return 0;
}

void kem_mem_detach_section(kem_section* section, bool delete_file) {
    if (section->first != nullptr) munmap(section->first, section->size);
    // Path is filled in even when creation failed, so a held lock is required too; otherwise this
    // could delete the file of the instance that owns the name. The file goes before the lock is
    // released, while the name is still ours.
    if (delete_file && section->path[0] != '\0' && section->lock_fd >= 0) unlink(section->path);
    if (section->lock_fd >= 0) close(section->lock_fd);
    section->first = section->last = nullptr;
    section->size = 0;
    section->lock_fd = -1;
}

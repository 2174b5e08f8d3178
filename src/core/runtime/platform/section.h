// Named, file-backed shared memory: an mmap of KEMMEM_<name>.map, the name held by an flock.
#pragma once

#include <cstddef>
#include <cstdint>

struct kem_section {
    unsigned char* first = nullptr; // first byte
    unsigned char* last = nullptr;  // last byte
    std::size_t size = 0;
    int lock_fd = -1; // holds the advisory lock for as long as the section exists
    char path[1024] = {};
};

// Creates the section: the backing file in KEM_TEMP (or the current folder) is made anew with
// O_NOFOLLOW and mode 0600 and mapped for writing. Returns 0 or an errno value; EEXIST when
// another process holds the name.
int32_t kem_mem_create_system_section(kem_section* out, const char* name, int32_t pages);
// Unmaps the section, deletes its backing file when asked and gives the name up.
void kem_mem_detach_section(kem_section* section, bool delete_file);
// The backing file's path for a section name (no file is touched).
void kem_mem_section_path(char* out, std::size_t size, const char* name);

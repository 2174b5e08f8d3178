// libFuzzer entry: the database file loader.
#include "fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FuzzDatabaseLoader(data, size);
}

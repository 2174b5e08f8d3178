// libFuzzer entry: the FIX restore reader.
#include "fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FuzzFixReader(data, size);
}

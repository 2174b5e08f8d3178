// libFuzzer entry: the QIF import reader.
#include "fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FuzzQifReader(data, size);
}

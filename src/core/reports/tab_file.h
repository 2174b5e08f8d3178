// The tab-delimited report file: the one text-output writer, writing ASCII only (every character
// above code 127 becomes "_").
#pragma once

#include "core/interchange/text_output.h"

class TabFile : public TextOutput {
public:
    explicit TabFile(UserPort& port) : TextOutput(port, Text::Ascii) {}
    ~TabFile() { (void)Close(); }

    // Puts the file in place; true when every write and the close succeeded.
    bool Close() { return TextOutput::Close() == 0; }
    bool Failed() const { return Status() != 0; }
};

// Stack walking and symbol look-up for the stack dump.
#pragma once

struct kem_frame {
    char name[256]; // demangled symbol name, "<no symbol name>" when unknown
    int line;       // source line, 0 when unknown
};

// Fills up to max frames of the calling thread's stack, leaving out the innermost skip frames
// (this function itself is never listed). Returns the number of frames.
int kem_os_stack_frames(kem_frame* frames, int max, int skip);

// Starting another program and waiting for it. Every function that can fail returns 0 or an
// errno number.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using kem_os_pid = int;

// Starts program (made absolute first, since it starts in folder) with the argument vector args
// (args[0] is its name), in folder, without a shell, holding none of our files open beyond the
// standard three. Does not wait for it.
int32_t kem_os_spawn(const std::string& program, const std::vector<std::string>& args,
                     const std::string& folder, kem_os_pid* pid);
// Waits for the program to end; *exitStatus is its exit status, or -1 when a signal ended it.
int32_t kem_os_wait(kem_os_pid pid, int* exitStatus);
// Nobody waits for the program: it is collected when it ends, so that it leaves no zombie.
void kem_os_reap_when_done(kem_os_pid pid);

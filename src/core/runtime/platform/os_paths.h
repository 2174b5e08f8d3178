// A question about a path that the report outputs ask before they write.
#pragma once

// True when something (a file, a folder, a link) already has this name.
bool kem_os_path_taken(const char* path);

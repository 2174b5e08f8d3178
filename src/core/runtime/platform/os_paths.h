// Questions about paths that the report outputs ask before they write.
#pragma once

// True when something (a file, a folder, a link) already has this name.
bool kem_os_path_taken(const char* path);
// True when path is a folder or a link to one.
bool kem_os_leads_to_folder(const char* path);

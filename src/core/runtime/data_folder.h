// Where the books live: the folder that holds "Database", "Backup", "Reports" and
// "TAVO_Error.log". A build tree or a portable copy keeps them beside its executable; an
// installed program, whose folder the user cannot write, keeps them in the user's data folder.
#pragma once

#include <string>

// The name of the folder inside the XDG data folder.
constexpr const char* KEM_DATA_FOLDER_NAME = "plainledger";

// What the choice depends on, gathered from the process and its environment.
struct KemDataFolderFacts {
    std::string executableFolder; // the folder of the running executable
    bool executableFolderWritable = false;
    std::string xdgDataHome; // $XDG_DATA_HOME as set, possibly empty
    std::string home;        // $HOME, else the home folder of the user's account
};

// The executable's folder when it can be written and is not one of the system's program
// folders (/usr/bin and the like, which root can write); otherwise
// $XDG_DATA_HOME/plainledger, where an unset, empty or relative XDG_DATA_HOME means
// ~/.local/share. Without any home folder it stays the executable's folder.
std::string kem_choose_data_folder(const KemDataFolderFacts& facts);

// True for /bin, /sbin, /usr/bin, /usr/sbin, /usr/local/bin, /usr/local/sbin and the games
// folders (compared after following links).
bool kem_is_system_program_folder(const std::string& folder);

// The facts of this process (the executable's folder as kem_program_folder reports it).
KemDataFolderFacts kem_data_folder_facts();

// kem_choose_data_folder on this process's facts. Nothing is created.
std::string kem_data_folder();

// Creates folder and any missing parents (new ones readable by the user only, as the XDG data
// folders are); true when the folder exists afterwards.
[[nodiscard]] bool kem_make_folder_path(const std::string& folder);

// The forms whose windows are not built yet, and the Commit work of the file and archive forms
// that their forms will call. Each builder moves into its own family's file when that form is
// built (and gets its case in FormTable.cpp).
#pragma once

#include <cstdint>
#include <string>

class myFrame;
class myModelessDialog;
struct RecordNode;

// Display filter form.
void DoFilterForm(myModelessDialog& dialog);

// The file forms' Commit (kinds 2 to 5): the status text, the exchange with the file at path
// (made absolute here: the core may change the current folder), then its result. An import or
// restore leaves the books marked unsaved whatever the result: part of the file may have been
// read. Returns the status.
int32_t CommitFileForm(myFrame& frame, int32_t kind, const std::string& path);
// The archive form's Commit: every transaction dated on or before day goes to the file at path.
int32_t CommitArchiveForm(myFrame& frame, const std::string& path, int32_t day);

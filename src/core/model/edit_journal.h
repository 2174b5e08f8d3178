// What the books remember of their committed edits, so that each can be taken back and made
// again: the changes of every edit in the order made, and where memory last matched the file.
// The ledger's BookEdit fills it; its undo and redo walk it.
#pragma once

#include "core/model/data_set.h"
#include "core/model/records.h"
#include "core/model/vat_scheme.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct RecordNode;
class RecordList;

// How a change reaches the database file once its edit is committed.
enum class EditWrite : uint8_t {
    Through,  // at once when AutoSaveManualEntries is set and the record has its place in the
              // file (a renamed record excepted), else with the next Save
    AtSave,   // with the next Save: the books are marked unsaved
    InMemory, // neither written nor marked: a rule the program applies to what it holds
};

// One change, in the order the edit made it.
struct JournalStep {
    enum class Kind : uint8_t {
        Created,  // a new entry linked into its list
        Deleted,  // the record's type set to 0, the entry left in place
        Replaced, // the image exchanged for another
        Scheme,   // the VAT scheme exchanged for another
        Taught,   // the import rules and bank layouts exchanged for others
        Lines,    // imported line records added at the end of theirs
    };
    // Created and Deleted records have the type of their list while they live.
    Kind kind = Kind::Replaced;
    // Replaced: index of the other image; Scheme: of the other scheme; Taught: of the other
    // rules and layouts; Lines: of the lines added.
    uint32_t other = 0;
    RecordNode* node = nullptr;  // null for Scheme
    RecordList* list = nullptr;  // the list that holds node
    RecordNode* after = nullptr; // Created: the entry it was linked after (null: the head)
};

// A record the edit changed, once, in the order first changed.
struct JournalTouch {
    RecordNode* node = nullptr;
    RecordList* list = nullptr;
    uint32_t before = UINT32_MAX; // the image it had before the edit, when a Replaced step kept it
    EditWrite write = EditWrite::Through;
    bool liveBefore = false; // it was a live record of its list before the edit
    bool renamed = false;    // a named record given another name: the file has it at a Save
    bool written = false;    // its change reached the file (or needed not), so its undo does too
};

// What statements taught the books, as an edit exchanges it.
struct TaughtData {
    std::vector<ImportRule> rules;
    std::vector<SavedBankLayout> layouts;
};

// Imported line records an edit added: how many, and the lines themselves while they are
// taken back.
struct AddedLines {
    std::size_t count = 0;
    std::vector<ImportedLine> held;
};

// One edit: its description and everything needed to take it back and make it again.
struct JournalEntry {
    std::string description;
    std::vector<JournalStep> steps;
    std::vector<RecordImage> images; // the other images of Replaced steps
    std::vector<VatScheme> schemes;  // the other schemes of Scheme steps
    std::vector<TaughtData> taught;  // the other rules and layouts of Taught steps
    std::vector<AddedLines> lines;   // the lines of Lines steps
    std::vector<JournalTouch> touched;
    // A restore: the books it replaced, while they may still be put back.
    std::unique_ptr<DataSet> replaced;

    uint32_t manyTypes = 0;      // record types (bit per type) announced as one bulk change
    bool everything = false;     // announced as a change of everything
    bool saveWhenBehind = false; // written with changes still unsaved: the whole file is saved
    bool clearsJournal = false;  // replaces the file: the journal starts again after it
    bool outOfJournal = false;   // the program's own records: not undone
    bool schemeChanged = false;
    bool taughtChanged = false; // rules, layouts or imported lines: written with the next Save
    bool written = false;       // every change reached the file when it was made

    bool Empty() const { return steps.empty() && !replaced; }
};

struct EditJournal {
    // Edits [0, position) are in the books, the rest were undone and may be made again.
    std::vector<JournalEntry> records;
    std::size_t position = 0;
    // The position at which memory holds what the file holds; -1 when no position does.
    std::ptrdiff_t cleanAt = 0;
    // The unsaved marks of the user port seen after the journal's own last step: one more means
    // that something else marked the books unsaved.
    uint64_t marksSeen = 0;
    // The edit that last emptied the journal (a restore, an archive), while nothing followed it.
    std::string clearedBy;
    // The edit being made: an edit started while it is open joins it.
    JournalEntry* open = nullptr;
    // Books a restore replaced: kept to the end of the run, as windows may still point into them.
    std::vector<std::unique_ptr<DataSet>> retired;

    bool CanUndo() const { return position > 0; }
    bool CanRedo() const { return position < records.size(); }
};

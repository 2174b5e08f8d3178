// The one way the records of the books change. An edit is started with a description ("Enter
// Tesco 24.00", "Import statement.qif"), adds, replaces and deletes records by the lists' own
// rules, and on Commit does once what every change needs: each record written through or the
// books marked unsaved (by the write-through rule, or as the edit says), the changes announced
// on the books' channel, and the edit kept in the books' journal, to be undone and made again.
// An edit that is not committed (a refusal, an early return) puts every record back as it was;
// nothing reaches the file or the windows before Commit.
//
// An edit started while another is open joins it: its changes become part of the outer edit
// (one undo step), and if it is not committed only its own changes are put back.
#pragma once

#include "core/database/books.h"
#include "core/model/edit_journal.h"
#include "core/model/record_list.h"
#include "core/model/records.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Ledger {

class BookEdit {
public:
    // write: how this edit's own changes reach the file (an inner edit may differ from its outer).
    BookEdit(Books& books, std::string description, EditWrite write = EditWrite::Through);
    ~BookEdit();
    BookEdit(const BookEdit&) = delete;
    BookEdit& operator=(const BookEdit&) = delete;

    // A new record in the list of its type, by that list's rule: accounts, categories, payees
    // and VAT rates by name (a deleted entry of the name comes back with the image; a live one
    // is returned unchanged), transactions and regular transactions after every entry of their
    // date. A transaction raises the use counts of what it links to. The image's record number
    // is ignored: a new record has no place in the file yet. Null for a type without a list.
    RecordNode* Add(const RecordImage& image);
    // The lists' own inserts, as RecordList does them: the entry returned is new, or (by name)
    // the entry of that name as it is, deleted or not. A transaction inserted raises its use
    // counts.
    RecordNode* InsertAlphabetically(RecordList& list, const RecordImage& image);
    RecordNode* InsertByDate(RecordList& list, const RecordImage& image);
    // The lists' own ways to a record by name: RecordList::FindOrCreate and RecordList::Create.
    RecordNode* FindOrCreate(RecordList& list, std::string_view name);
    RecordNode* Create(RecordList& list, std::string_view text);
    // The record's image replaced (its entry keeps its place and record number); a transaction's
    // use counts follow its links.
    void Replace(RecordNode* node, const RecordImage& image);
    // The record's type set to 0; the entry stays, so links to it stay valid. A transaction
    // gives back its use counts.
    void Delete(RecordNode* node);
    // The books' VAT scheme replaced. Written through, the whole file is saved.
    void SetVatScheme(const VatScheme& scheme);
    // What statements taught the books: the rules and the user's bank layouts replaced, and
    // imported line records added. None has a slot of its own: the next Save writes them.
    void SetImportRules(std::vector<ImportRule> rules);
    void SetBankLayouts(std::vector<SavedBankLayout> layouts);
    void AddImportedLines(std::vector<ImportedLine> lines);
    // The six lists, the settings and the VAT scheme of the books exchanged for restored ones
    // (a restore). The books replaced stay in memory, marked deleted, once committed.
    void ReplaceBooks(std::unique_ptr<DataSet> restored);

    // Names the edit (the entry grid knows its entry only once checked); an inner edit names it
    // only when it has no name yet.
    void Describe(std::string description);
    // The records of the type are announced as one bulk change; everything: Change::Many().
    void AnnounceAsMany(int32_t type);
    void AnnounceEverything();
    // Once a record of the edit is written through while other changes still wait for a Save,
    // the whole file is saved, so that it names no record it does not hold.
    void SaveWhenBehind();
    // An edit that replaces the file (a restore, an archive): the journal starts again after it.
    void ClearJournal();
    // The program's own records (the built-ins, rules on what was loaded): not an undo step.
    void KeepOutOfJournal();

    // Puts the changes in place as above. False when a write failed (the books are then marked
    // unsaved and the error box has said what failed). An inner edit only joins its outer. The
    // outermost edit is done with then: only Status() and Changed() (false) are left.
    bool Commit();
    // The status of the write that failed in Commit, else 0.
    int32_t Status() const { return status_; }
    bool Changed() const;
    Books& TheBooks() const { return books_; }

private:
    void PutBack();
    JournalTouch& Touch(RecordNode* node, RecordList* list);
    void NoteCreated(RecordNode* node, RecordList* list);
    void Exchange(RecordNode* node, RecordList* list, const RecordImage& image, bool keepRecno);

    Books& books_;
    std::unique_ptr<JournalEntry> own_; // the outermost edit's record
    JournalEntry* record_;              // where the changes go: own_, or the outer edit's
    JournalEntry* outerOpen_;           // the edit this one joined, null for the outermost
    EditWrite write_;
    // Where this edit's own changes start in the record: what a refusal puts back.
    std::size_t steps_;
    std::size_t touched_;
    std::size_t images_;
    std::size_t schemes_;
    std::size_t taught_;
    std::size_t lines_;
    bool replacedHere_ = false;
    bool committed_ = false;
    int32_t status_ = 0;
};

// Undo and redo of the journal's edits, the last made first. An edit that was written through
// writes its reversal through; one that waited for a Save leaves the books marked unsaved as
// they were before it, and unmarked when that takes them back to what the file holds. False
// when there is nothing to undo or redo, or an edit is open.
bool Undo(Books& books);
bool Redo(Books& books);
// "Undo <description>" and "Redo <description>"; empty when there is nothing to undo or redo.
std::string UndoLabel(const Books& books);
std::string RedoLabel(const Books& books);

} // namespace Ledger

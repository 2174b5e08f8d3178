#include "core/ledger/book_edit.h"

#include "core/ledger/write_through.h"
#include "core/runtime/status.h"
#include "core/runtime/trace.h"

#include <utility>
#include <vector>

namespace Ledger {

namespace {

bool Live(const RecordNode* node) {
    return node->image.type() != REC_DELETED && !node->unlinked;
}

bool Named(const RecordList* list) {
    const int32_t type = list->Type();
    return type == REC_ACCOUNT || type == REC_CATEGORY || type == REC_PAYEE || type == REC_VATRATE;
}

uint32_t Bit(int32_t type) {
    return type >= 0 && type < 32 ? uint32_t{1} << type : 0;
}

bool WriteThroughOn(const Books& books) {
    return books.data.options.AutoSaveManualEntries != 0;
}

// The image exchanged for another, the entry keeping its current record number (a Save may
// have given it a new one since) and its use counts following its links.
void SwapImage(RecordList& list, RecordNode* node, RecordImage& other) {
    RecordImage current = node->image;
    RecordImage next = other;
    next.prefix.recno = current.recno();
    RecordList::AdjustUseCounts(node->image, -1);
    list.ReplaceImage(node, next);
    RecordList::AdjustUseCounts(node->image, +1);
    other = current;
}

void SwapTaught(DataSet& data, TaughtData& other) {
    std::swap(data.importRules, other.rules);
    std::swap(data.bankLayouts, other.layouts);
}

// The steps that exchange what the books hold for what the step kept: the same either way.
void Exchange(Books& books, JournalEntry& r, const JournalStep& step) {
    switch (step.kind) {
    case JournalStep::Kind::Replaced:
        SwapImage(*step.list, step.node, r.images[step.other]);
        break;
    case JournalStep::Kind::Scheme:
        std::swap(books.data.vatScheme, r.schemes[step.other]);
        break;
    case JournalStep::Kind::Taught:
        SwapTaught(books.data, r.taught[step.other]);
        break;
    default:
        break;
    }
}

void TakeBack(Books& books, JournalEntry& r, const JournalStep& step) {
    switch (step.kind) {
    case JournalStep::Kind::Created:
        RecordList::AdjustUseCounts(step.node->image, -1);
        step.list->Unlink(step.node, step.after);
        step.node->image.prefix.type = REC_DELETED;
        break;
    case JournalStep::Kind::Deleted:
        step.node->image.prefix.type = step.list->Type();
        RecordList::AdjustUseCounts(step.node->image, +1);
        break;
    case JournalStep::Kind::Replaced:
    case JournalStep::Kind::Scheme:
    case JournalStep::Kind::Taught:
        Exchange(books, r, step);
        break;
    case JournalStep::Kind::Lines: {
        AddedLines& added = r.lines[step.other];
        std::vector<ImportedLine>& lines = books.data.importedLines;
        const auto from = lines.end() - static_cast<std::ptrdiff_t>(added.count);
        added.held.assign(std::make_move_iterator(from), std::make_move_iterator(lines.end()));
        lines.erase(from, lines.end());
        break;
    }
    }
}

void MakeAgain(Books& books, JournalEntry& r, const JournalStep& step) {
    switch (step.kind) {
    case JournalStep::Kind::Created:
        step.list->Relink(step.node, step.after);
        step.node->image.prefix.type = step.list->Type();
        RecordList::AdjustUseCounts(step.node->image, +1);
        break;
    case JournalStep::Kind::Deleted:
        RecordList::AdjustUseCounts(step.node->image, -1);
        step.node->image.prefix.type = REC_DELETED;
        break;
    case JournalStep::Kind::Replaced:
    case JournalStep::Kind::Scheme:
    case JournalStep::Kind::Taught:
        Exchange(books, r, step);
        break;
    case JournalStep::Kind::Lines: {
        AddedLines& added = r.lines[step.other];
        std::vector<ImportedLine>& lines = books.data.importedLines;
        lines.insert(lines.end(), std::make_move_iterator(added.held.begin()),
                     std::make_move_iterator(added.held.end()));
        added.held.clear();
        break;
    }
    }
}

enum class Pass { Commit, Undo, Redo };

struct Outcome {
    bool held = false;   // a change waits for the next Save
    bool failed = false; // a write failed
    bool wrote = false;  // a record reached the file
    int32_t status = 0;  // the first failed write's

    void Failed(UserPort& port, int32_t why) {
        port.MarkUnsaved();
        if (!failed) status = why;
        failed = true;
    }
};

// One record's change in the file, from live (or not) before to live (or not) after. 0, or the
// status of the failed write.
int32_t WriteChange(Books& books, RecordNode* node, bool before, bool after, bool takeBack) {
    t_Database& db = books.db;
    RecordImage& image = node->image;
    if (after) {
        if (before || image.recno() >= 1)
            return image.recno() >= 1 ? db.UpdateRecord(image) : KEM_S_FILE_NOT_AVAILABLE;
        const int32_t status = db.AppendRecord(image);
        // With no file open nothing is appended, and the record has no number.
        return status != 0 ? status : image.recno() >= 1 ? 0 : KEM_S_FILE_NOT_AVAILABLE;
    }
    if (image.recno() < 1) return 0;
    int32_t status = 0;
    if (takeBack && image.recno() == db.NextRecno() - 1) {
        // The record the edit appended goes again, and the file is as it was before.
        status = db.TakeBackAppend(image.recno());
        if (status == 0) image.prefix.recno = 0;
    } else {
        status = db.UpdateRecord(image); // the slot becomes a deleted record
    }
    return status;
}

void Settle(Books& books, JournalTouch& t, bool before, bool after, Pass pass, Outcome& out) {
    RecordNode* node = t.node;
    if (before || after) {
        if (pass == Pass::Commit) {
            t.written = t.write == EditWrite::InMemory;
            const bool slot = after && !before ? true : node->image.recno() >= 1;
            const bool through =
                t.write == EditWrite::Through && WriteThroughOn(books) && slot && !t.renamed;
            // Marked once the edit is settled (Commit).
            if (!t.written && !through) out.held = true;
            if (!t.written && through) {
                if (const int32_t status = WriteChange(books, node, before, after, false)) {
                    out.Failed(books.port, status);
                } else {
                    t.written = true;
                    out.wrote = true;
                }
            }
        } else if (t.written && t.write != EditWrite::InMemory) {
            const bool takeBack = pass == Pass::Undo && !t.liveBefore;
            if (const int32_t status = WriteChange(books, node, before, after, takeBack)) {
                out.Failed(books.port, status);
            } else {
                out.wrote = true;
            }
        }
    }
    // An entry out of its list has no slot in the file any more.
    if (node->unlinked) node->image.prefix.recno = 0;
}

// The books' marker against the journal: a Save since its last step means memory is what the
// file holds now; a mark made by anything else means that no position of it is.
void Sync(EditJournal& j, const UserPort& port) {
    if (!port.Unsaved())
        j.cleanAt = static_cast<std::ptrdiff_t>(j.position);
    else if (port.MarkCount() != j.marksSeen)
        j.cleanAt = -1;
}

// What the windows hear of an edit, worked out before any of them hears it: a window may start
// an edit of its own when it hears (the account list makes the default accounts), and the
// journal may move under the record then.
std::vector<Change> ChangesOf(const JournalEntry& r, Pass pass) {
    std::vector<Change> changes;
    if (r.everything) {
        changes.push_back(Change::Many());
        return changes;
    }
    uint32_t announced = 0;
    for (const JournalTouch& t : r.touched) {
        const bool before = pass == Pass::Commit ? t.liveBefore : true;
        const bool after = Live(t.node);
        if (pass == Pass::Commit && !before && !after) continue;
        const int32_t type = t.list->Type();
        // An undo or redo puts records back where they were, not at the end: the lists are
        // shown afresh.
        if (pass != Pass::Commit || (r.manyTypes & Bit(type))) {
            if (!(announced & Bit(type))) changes.push_back(Change::Many(type));
            announced |= Bit(type);
            continue;
        }
        if (!before)
            changes.push_back(Change::Added(type, t.node));
        else if (after)
            changes.push_back(Change::Edited(type, t.node));
        else
            changes.push_back(Change::Deleted(type, t.node));
    }
    if (r.schemeChanged) changes.push_back(Change::Many(REC_VAT_SCHEME));
    return changes;
}

void Announce(Books& books, const std::vector<Change>& changes) {
    for (const Change& change : changes)
        books.changes.Announce(change);
}

// The VAT scheme has no slot of its own: written through, the whole file is saved.
bool SaveForScheme(Books& books, Outcome& out) {
    if (!WriteThroughOn(books) || !books.db.IsOpen()) {
        books.port.MarkUnsaved();
        out.held = true;
        return false;
    }
    if (const int32_t status = books.db.StoreFile()) {
        out.Failed(books.port, status);
        return false;
    }
    books.port.ClearUnsaved();
    return true;
}

// Takes an edit back (undo) or makes it again (redo).
bool Step(Books& books, Pass pass) {
    EditJournal& j = books.journal;
    if (j.open) return false;
    if (pass == Pass::Undo ? !j.CanUndo() : !j.CanRedo()) return false;
    Sync(j, books.port);
    const bool wasClean = j.cleanAt == static_cast<std::ptrdiff_t>(j.position);
    JournalEntry& r = j.records[pass == Pass::Undo ? j.position - 1 : j.position];
    kem_app_trace(
        2, ((pass == Pass::Undo ? "Ledger::Undo " : "Ledger::Redo ") + r.description).c_str());

    std::vector<char> before(r.touched.size());
    for (std::size_t i = 0; i < r.touched.size(); ++i)
        before[i] = Live(r.touched[i].node);
    Outcome out;
    bool saved = false;
    if (pass == Pass::Undo) {
        for (auto step = r.steps.rbegin(); step != r.steps.rend(); ++step)
            TakeBack(books, r, *step);
        for (std::size_t i = r.touched.size(); i-- > 0;)
            Settle(books, r.touched[i], before[i], Live(r.touched[i].node), pass, out);
        --j.position;
    } else {
        for (const JournalStep& step : r.steps)
            MakeAgain(books, r, step);
        for (std::size_t i = 0; i < r.touched.size(); ++i)
            Settle(books, r.touched[i], before[i], Live(r.touched[i].node), pass, out);
        ++j.position;
    }
    if (r.schemeChanged && r.written) saved = SaveForScheme(books, out);

    const auto position = static_cast<std::ptrdiff_t>(j.position);
    if (saved)
        j.cleanAt = position;
    else if (r.written && out.failed)
        j.cleanAt = -1;
    else if (r.written && wasClean)
        j.cleanAt = position;
    if (j.cleanAt == position)
        books.port.ClearUnsaved();
    else
        books.port.MarkUnsaved();
    j.marksSeen = books.port.MarkCount();
    Announce(books, ChangesOf(r, pass));
    return true;
}

} // namespace

BookEdit::BookEdit(Books& books, std::string description, EditWrite write)
    : books_(books), write_(write) {
    EditJournal& j = books.journal;
    outerOpen_ = j.open;
    if (outerOpen_) {
        record_ = outerOpen_;
        if (record_->description.empty()) record_->description = std::move(description);
    } else {
        own_ = std::make_unique<JournalEntry>();
        own_->description = std::move(description);
        record_ = own_.get();
        j.open = record_;
    }
    steps_ = record_->steps.size();
    touched_ = record_->touched.size();
    images_ = record_->images.size();
    schemes_ = record_->schemes.size();
    taught_ = record_->taught.size();
    lines_ = record_->lines.size();
}

BookEdit::~BookEdit() {
    if (committed_) return;
    PutBack();
    if (!outerOpen_ && books_.journal.open == record_) books_.journal.open = nullptr;
}

void BookEdit::PutBack() {
    JournalEntry& r = *record_;
    for (std::size_t i = r.steps.size(); i-- > steps_;)
        TakeBack(books_, r, r.steps[i]);
    for (std::size_t i = touched_; i < r.touched.size(); ++i) {
        RecordNode* node = r.touched[i].node;
        node->editSlot = 0;
        if (node->unlinked) node->image.prefix.recno = 0; // out of its list: no slot
    }
    r.steps.resize(steps_);
    r.touched.resize(touched_);
    r.images.resize(images_);
    r.schemes.resize(schemes_);
    r.taught.resize(taught_);
    r.lines.resize(lines_);
    for (JournalTouch& t : r.touched)
        if (t.before != UINT32_MAX && t.before >= images_) t.before = UINT32_MAX;
    if (replacedHere_ && r.replaced) {
        DataSet& d = books_.data;
        DataSet& old = *r.replaced;
        for (auto [mine, theirs] : {std::pair{&d.accounts, &old.accounts},
                                    {&d.categories, &old.categories},
                                    {&d.payees, &old.payees},
                                    {&d.vatRates, &old.vatRates},
                                    {&d.regulars, &old.regulars},
                                    {&d.transactions, &old.transactions}})
            mine->Swap(*theirs);
        std::swap(d.options, old.options);
        std::swap(d.vatScheme, old.vatScheme);
        std::swap(d.importRules, old.importRules);
        std::swap(d.bankLayouts, old.bankLayouts);
        std::swap(d.importedLines, old.importedLines);
        r.replaced.reset();
    }
}

JournalTouch& BookEdit::Touch(RecordNode* node, RecordList* list) {
    std::vector<JournalTouch>& touched = record_->touched;
    if (node->editSlot != 0) {
        JournalTouch& t = touched[node->editSlot - 1];
        // A change that waits for the Save makes the record wait; one written through keeps it
        // from staying in memory only.
        if (write_ == EditWrite::AtSave || t.write == EditWrite::InMemory) t.write = write_;
        return t;
    }
    JournalTouch t;
    t.node = node;
    t.list = list;
    t.write = write_;
    t.liveBefore = Live(node);
    touched.push_back(t);
    node->editSlot = static_cast<uint32_t>(touched.size());
    return touched.back();
}

void BookEdit::NoteCreated(RecordNode* node, RecordList* list) {
    JournalStep step;
    step.kind = JournalStep::Kind::Created;
    step.node = node;
    step.list = list;
    step.after = list->LinkedAfter();
    record_->steps.push_back(step);
    Touch(node, list).liveBefore = false;
}

void BookEdit::Exchange(RecordNode* node, RecordList* list, const RecordImage& image,
                        bool keepRecno) {
    JournalEntry& r = *record_;
    JournalTouch& t = Touch(node, list);
    JournalStep step;
    step.kind = JournalStep::Kind::Replaced;
    step.node = node;
    step.list = list;
    step.other = static_cast<uint32_t>(r.images.size());
    r.images.push_back(node->image);
    if (t.before == UINT32_MAX) t.before = step.other;
    r.steps.push_back(step);
    RecordImage next = image;
    if (keepRecno) next.prefix.recno = node->image.recno();
    RecordList::AdjustUseCounts(node->image, -1);
    list->ReplaceImage(node, next);
    RecordList::AdjustUseCounts(node->image, +1);
}

RecordNode* BookEdit::Add(const RecordImage& image) {
    RecordList* list = ListFor(books_.data, image.type());
    if (!list) return nullptr;
    RecordImage fresh = image;
    fresh.prefix.recno = 0;
    if (!Named(list)) {
        RecordNode* node = list->InsertByDate(fresh);
        NoteCreated(node, list);
        RecordList::AdjustUseCounts(node->image, +1);
        return node;
    }
    if (RecordNode* existing = list->Find(FieldText(fresh.key(), kNameWidth))) {
        // The list keeps one entry per name: a deleted one comes back as a new record.
        if (!Live(existing)) Exchange(existing, list, fresh, false);
        return existing;
    }
    RecordNode* node = list->InsertAlphabetically(fresh);
    NoteCreated(node, list);
    return node;
}

RecordNode* BookEdit::InsertAlphabetically(RecordList& list, const RecordImage& image) {
    const std::size_t size = list.Size();
    RecordNode* node = list.InsertAlphabetically(image);
    if (node && list.Size() != size) NoteCreated(node, &list);
    return node;
}

RecordNode* BookEdit::InsertByDate(RecordList& list, const RecordImage& image) {
    RecordNode* node = list.InsertByDate(image);
    NoteCreated(node, &list);
    RecordList::AdjustUseCounts(node->image, +1);
    return node;
}

RecordNode* BookEdit::FindOrCreate(RecordList& list, std::string_view name) {
    const std::size_t size = list.Size();
    RecordNode* node = list.FindOrCreate(name);
    if (node && list.Size() != size) NoteCreated(node, &list);
    return node;
}

RecordNode* BookEdit::Create(RecordList& list, std::string_view text) {
    const std::size_t size = list.Size();
    RecordNode* node = list.Create(text);
    if (node && list.Size() != size) NoteCreated(node, &list);
    return node;
}

void BookEdit::Replace(RecordNode* node, const RecordImage& image) {
    if (!node) return;
    RecordList* list = ListFor(books_.data, Live(node) ? node->image.type() : image.type());
    if (!list) return;
    Exchange(node, list, image, true);
}

void BookEdit::Delete(RecordNode* node) {
    if (!node || !Live(node)) return;
    RecordList* list = ListFor(books_.data, node->image.type());
    if (!list) return;
    Touch(node, list);
    JournalStep step;
    step.kind = JournalStep::Kind::Deleted;
    step.node = node;
    step.list = list;
    record_->steps.push_back(step);
    RecordList::AdjustUseCounts(node->image, -1);
    node->image.prefix.type = REC_DELETED;
}

void BookEdit::SetVatScheme(const VatScheme& scheme) {
    JournalEntry& r = *record_;
    JournalStep step;
    step.kind = JournalStep::Kind::Scheme;
    step.other = static_cast<uint32_t>(r.schemes.size());
    r.schemes.push_back(books_.data.vatScheme);
    r.steps.push_back(step);
    r.schemeChanged = true;
    books_.data.vatScheme = scheme;
}

void BookEdit::SetImportRules(std::vector<ImportRule> rules) {
    JournalEntry& r = *record_;
    JournalStep step;
    step.kind = JournalStep::Kind::Taught;
    step.other = static_cast<uint32_t>(r.taught.size());
    r.taught.push_back({std::move(rules), books_.data.bankLayouts});
    r.steps.push_back(step);
    r.taughtChanged = true;
    SwapTaught(books_.data, r.taught.back());
}

void BookEdit::SetBankLayouts(std::vector<SavedBankLayout> layouts) {
    JournalEntry& r = *record_;
    JournalStep step;
    step.kind = JournalStep::Kind::Taught;
    step.other = static_cast<uint32_t>(r.taught.size());
    r.taught.push_back({books_.data.importRules, std::move(layouts)});
    r.steps.push_back(step);
    r.taughtChanged = true;
    SwapTaught(books_.data, r.taught.back());
}

void BookEdit::AddImportedLines(std::vector<ImportedLine> lines) {
    if (lines.empty()) return;
    JournalEntry& r = *record_;
    JournalStep step;
    step.kind = JournalStep::Kind::Lines;
    step.other = static_cast<uint32_t>(r.lines.size());
    r.lines.push_back({lines.size(), {}});
    r.steps.push_back(step);
    r.taughtChanged = true;
    std::vector<ImportedLine>& kept = books_.data.importedLines;
    kept.insert(kept.end(), std::make_move_iterator(lines.begin()),
                std::make_move_iterator(lines.end()));
}

void BookEdit::ReplaceBooks(std::unique_ptr<DataSet> restored) {
    if (!restored || record_->replaced) return;
    DataSet& d = books_.data;
    for (auto [mine, theirs] : {std::pair{&d.accounts, &restored->accounts},
                                {&d.categories, &restored->categories},
                                {&d.payees, &restored->payees},
                                {&d.vatRates, &restored->vatRates},
                                {&d.regulars, &restored->regulars},
                                {&d.transactions, &restored->transactions}})
        mine->Swap(*theirs);
    std::swap(d.options, restored->options);
    std::swap(d.vatScheme, restored->vatScheme);
    std::swap(d.importRules, restored->importRules);
    std::swap(d.bankLayouts, restored->bankLayouts);
    std::swap(d.importedLines, restored->importedLines);
    record_->replaced = std::move(restored);
    record_->everything = true;
    record_->clearsJournal = true;
    replacedHere_ = true;
}

void BookEdit::Describe(std::string description) {
    if (!outerOpen_ || record_->description.empty()) record_->description = std::move(description);
}

void BookEdit::AnnounceAsMany(int32_t type) {
    record_->manyTypes |= Bit(type);
}

void BookEdit::AnnounceEverything() {
    record_->everything = true;
}

void BookEdit::SaveWhenBehind() {
    record_->saveWhenBehind = true;
}

void BookEdit::ClearJournal() {
    record_->clearsJournal = true;
}

void BookEdit::KeepOutOfJournal() {
    // Joined to an edit of the user's, the records are part of that step.
    if (!outerOpen_) record_->outOfJournal = true;
}

bool BookEdit::Changed() const {
    return record_ && (record_->steps.size() > steps_ || replacedHere_);
}

bool BookEdit::Commit() {
    committed_ = true;
    if (outerOpen_) return true;
    EditJournal& j = books_.journal;
    j.open = nullptr;
    JournalEntry& r = *own_;
    for (JournalTouch& t : r.touched)
        t.node->editSlot = 0;
    if (r.Empty()) return true;

    Sync(j, books_.port);
    const bool wasClean = j.cleanAt == static_cast<std::ptrdiff_t>(j.position);
    Outcome out;
    for (JournalTouch& t : r.touched) {
        if (Named(t.list) && t.before != UINT32_MAX && t.liveBefore && Live(t.node))
            t.renamed = FieldText(r.images[t.before].key(), kNameWidth) !=
                        FieldText(t.node->image.key(), kNameWidth);
        Settle(books_, t, t.liveBefore, Live(t.node), Pass::Commit, out);
    }
    if (r.taughtChanged) out.held = true;
    if (out.held) books_.port.MarkUnsaved();
    bool saved = r.schemeChanged && SaveForScheme(books_, out);
    if (r.replaced) {
        // The books replaced stay in memory, marked deleted, for whatever still points at them.
        for (RecordList* list :
             {&r.replaced->accounts, &r.replaced->categories, &r.replaced->payees,
              &r.replaced->vatRates, &r.replaced->regulars, &r.replaced->transactions})
            list->Clear();
        j.retired.push_back(std::move(r.replaced));
        books_.port.MarkUnsaved();
        out.held = true;
    }
    r.written = !out.held && !out.failed;
    if (r.saveWhenBehind && out.wrote && books_.port.Unsaved() && !saved &&
        SaveToDataBase(books_) == 0) {
        // Every change is in the file now; a new name still is not undone through it, since the
        // stored transactions name the new one.
        saved = true;
        r.written = true;
        for (JournalTouch& t : r.touched) {
            if (!t.renamed) t.written = true;
            r.written = r.written && t.written;
        }
    }

    const bool clean = saved || (r.written && wasClean);
    if (r.outOfJournal) {
        if (saved)
            j.cleanAt = static_cast<std::ptrdiff_t>(j.position);
        else if (!r.written)
            j.cleanAt = -1; // no step of the journal takes it back
    } else if (r.clearsJournal) {
        j.records.clear();
        j.position = 0;
        j.clearedBy = r.description;
        j.cleanAt = clean ? 0 : -1;
    } else {
        if (j.position < j.records.size()) {
            j.records.erase(j.records.begin() + static_cast<std::ptrdiff_t>(j.position),
                            j.records.end());
            if (j.cleanAt > static_cast<std::ptrdiff_t>(j.position)) j.cleanAt = -1;
        }
        j.clearedBy.clear();
        ++j.position;
        if (clean)
            j.cleanAt = static_cast<std::ptrdiff_t>(j.position);
        else if (out.failed)
            j.cleanAt = -1;
    }
    j.marksSeen = books_.port.MarkCount();

    // Announced once the journal holds the edit, so that what the windows show of it is current.
    const std::vector<Change> changes = ChangesOf(r, Pass::Commit);
    if (!r.outOfJournal && !r.clearsJournal) {
        // Kept for the run: no room beyond what the step holds.
        r.steps.shrink_to_fit();
        r.images.shrink_to_fit();
        r.touched.shrink_to_fit();
        j.records.push_back(std::move(*own_));
    }
    own_.reset();
    record_ = nullptr;
    status_ = out.status;
    Announce(books_, changes);
    return status_ == 0 && !out.failed;
}

bool Undo(Books& books) {
    return Step(books, Pass::Undo);
}

bool Redo(Books& books) {
    return Step(books, Pass::Redo);
}

std::string UndoLabel(const Books& books) {
    const EditJournal& j = books.journal;
    return j.CanUndo() ? "Undo " + j.records[j.position - 1].description : std::string();
}

std::string RedoLabel(const Books& books) {
    const EditJournal& j = books.journal;
    return j.CanRedo() ? "Redo " + j.records[j.position].description : std::string();
}

} // namespace Ledger

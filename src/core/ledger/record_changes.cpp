#include "core/ledger/record_changes.h"

#include "core/ledger/status_line.h"
#include "core/ledger/write_through.h"
#include "core/runtime/trace.h"

#include <string>
#include <string_view>

namespace Ledger {

namespace {

bool IsNamed(int32_t type) {
    return type == REC_ACCOUNT || type == REC_CATEGORY || type == REC_PAYEE || type == REC_VATRATE;
}

std::string_view KeyText(const RecordImage& image) {
    return FieldText(image.key(), kNameWidth);
}

const char* Noun(int32_t type) {
    switch (type) {
    case REC_ACCOUNT:
        return "Account";
    case REC_CATEGORY:
        return "Category";
    case REC_PAYEE:
        return "Name";
    case REC_VATRATE:
        return "VAT Rate";
    case REC_TRANSACTION:
        return "Transaction";
    default:
        return "Record";
    }
}

std::string Quoted(const char* noun, std::string_view name) {
    std::string text = noun;
    text += " \"";
    text.append(name);
    text += "\"";
    return text;
}

void RefuseDuplicate(Books& books, const RecordNode* existing) {
    ShowStatus(books.port,
               Quoted(Noun(existing->image.type()), KeyText(existing->image)) + " already exists");
}

// Puts a new named record into its list. A deleted entry of the same name is brought back with
// the new content, since the list keeps one entry per name.
RecordNode* InsertNamed(Books& books, RecordList& list, const RecordImage& image) {
    if (RecordNode* live = FindLive(list, KeyText(image))) {
        RefuseDuplicate(books, live);
        return nullptr;
    }
    RecordNode* existing = list.Find(KeyText(image));
    if (!existing) return list.InsertAlphabetically(image);
    list.ReplaceImage(existing, image);
    return existing;
}

bool Live(const RecordNode* node) {
    return node && node->image.type() != REC_DELETED;
}

} // namespace

RecordNode* GridNew(Books& books, const RecordImage& in) {
    kem_app_trace(2, "Display::DoGridNew");
    RecordImage image = in;
    image.prefix.recno = 0;
    const int32_t type = image.type();
    RecordNode* node = nullptr;
    bool written = false;
    if (type == REC_TRANSACTION) {
        node = AddTransaction(books, image);
        written = books.data.options.AutoSaveManualEntries && node->image.recno() >= 1;
    } else {
        if (IsNamed(type))
            node = InsertNamed(books, *ListFor(books.data, type), image);
        else if (type == REC_REGULAR)
            node = books.data.regulars.InsertByDate(image);
        if (!node) return nullptr;
        written = WriteNew(books, node);
        books.changes.Announce(Change::Added(type, node));
    }
    // Changes still pending (a payee the entry grid has just made, an import) would leave the
    // file naming records it does not hold: save the whole file now.
    if (written && books.port.Unsaved()) SaveToDataBase(books);
    return node;
}

bool GridEdit(Books& books, const RecordImage& image, RecordNode* node) {
    kem_app_trace(2, "Display::DoGridEdit");
    if (!Live(node)) return false;
    const int32_t type = node->image.type();
    RecordList* list = ListFor(books.data, type);
    if (!list) return false;

    bool renamed = false;
    if (IsNamed(type)) {
        renamed = KeyText(image) != KeyText(node->image);
        // Only a live record holds a name: a deleted one is listed nowhere.
        RecordNode* holder = renamed ? FindLive(*list, KeyText(image)) : nullptr;
        if (holder && holder != node) {
            RefuseDuplicate(books, holder);
            return false;
        }
    }

    RecordImage updated = image;
    updated.prefix.recno = node->image.recno();
    updated.prefix.type = type;
    if (type == REC_TRANSACTION) {
        RecordList::AdjustUseCounts(node->image, -1);
        // The entry keeps its place even when its date changed; the next load sorts it.
        list->ReplaceImage(node, updated);
        RecordList::AdjustUseCounts(node->image, 1);
    } else {
        list->ReplaceImage(node, updated);
    }

    // Other records refer to a named record by its name, so a new name reaches the file only
    // with the next full save.
    if (renamed)
        books.port.MarkUnsaved();
    else
        WriteThrough(books, node->image);
    books.changes.Announce(Change::Edited(type, node));
    return true;
}

bool CanDelete(const RecordNode* node) {
    if (!Live(node)) return false;
    switch (node->image.type()) {
    case REC_TRANSACTION:
        return node->image.transaction.Reconciled == 0;
    case REC_ACCOUNT:
    case REC_CATEGORY:
    case REC_PAYEE:
        return node->useCount < 1;
    case REC_REGULAR:
        return true;
    default:
        return false;
    }
}

bool GridDelete(Books& books, RecordNode* node) {
    kem_app_trace(2, "Display::DoGridDelete");
    if (!Live(node)) return false;
    if (!CanDelete(node)) {
        const int32_t type = node->image.type();
        if (type == REC_TRANSACTION)
            ShowStatus(books.port, "A reconciled Transaction cannot be deleted");
        else if (type == REC_VATRATE)
            ShowStatus(books.port, "VAT Rates cannot be deleted");
        else
            ShowStatus(books.port, Quoted(Noun(type), KeyText(node->image)) +
                                       " is in use and cannot be deleted");
        return false;
    }
    const int32_t type = node->image.type();
    if (type == REC_TRANSACTION) RecordList::AdjustUseCounts(node->image, -1);
    node->image.prefix.type = REC_DELETED;
    WriteThrough(books, node->image);
    books.changes.Announce(Change::Deleted(type, node));
    return true;
}

bool GridMerge(Books& books, RecordNode* kept, RecordNode* other) {
    kem_app_trace(2, "Display::DoGridMerge");
    if (!Live(kept) || !Live(other)) return false;
    const int32_t type = kept->image.type();
    if ((type != REC_CATEGORY && type != REC_PAYEE) || other->image.type() != type ||
        kept == other) {
        ShowStatus(books.port, "Merge needs two different Categories or two different Names");
        return false;
    }

    bool moved = false;
    for (RecordNode* t = books.data.transactions.First(); t; t = RecordList::Next(t)) {
        if (t->image.type() != REC_TRANSACTION) continue;
        RecordNode*& link =
            type == REC_CATEGORY ? t->image.transaction.category : t->image.transaction.payee;
        if (link != other) continue;
        --other->useCount;
        link = kept;
        ++kept->useCount;
        WriteThrough(books, t->image);
        moved = true;
    }
    WriteThrough(books, kept->image);
    other->image.prefix.type = REC_DELETED;
    WriteThrough(books, other->image);
    if (moved) books.changes.Announce(Change::Many(REC_TRANSACTION));
    books.changes.Announce(Change::Edited(type, kept));
    books.changes.Announce(Change::Deleted(type, other));
    return true;
}

} // namespace Ledger

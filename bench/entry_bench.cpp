// The entry grid on large books: Enter on a typed row until the grid is ready for the next one,
// with write-through on, for a row whose name exists and for one that makes a new name (the full
// Save); and a type-ahead keystroke in the name cell over 5,000 names. Run under a display
// (xvfb-run -a), Release build.
// Usage: bench_entry N [FOLDER]   (FOLDER keeps the books between runs)
#include "gui_harness.h"

#include "gui/app/myFrame.h"
#include "gui/views/myChoiceEditor.h"
#include "gui/views/myDisplay.h"
#include "gui/views/myEntryGrid.h"
#include "gui/views/myEntryPanel.h"

#include "core/ledger/entry_row.h"

#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/evtloop.h>
#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace bench;

// CPU time of this thread: the program's own work, without the waits for the display.
double CpuMillis() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

void Report(const char* what, const std::vector<double>& ms) {
    std::printf("%s: median %.2f ms, min %.2f, max %.2f (%zu runs)\n", what, Median(ms),
                *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()),
                ms.size());
}

// Puts a row's texts into the grid as the editors would have left them, then presses Enter
// there (the key event the grid's window hands on), and times it until the grid is ready.
double EnterRow(myFrame& frame, myEntryGrid& grid, const Entry::Row& row) {
    for (int col = 0; col < Entry::kColumnCount; ++col)
        if (!grid.IsReadOnly(0, col)) grid.SetCellValue(0, col, wxString::FromUTF8(row[col]));
    Ready(frame);
    wxKeyEvent enter(wxEVT_KEY_DOWN);
    enter.m_keyCode = WXK_RETURN;
    enter.SetEventObject(&grid);
    const double cpu0 = CpuMillis();
    const auto t = Clock::now();
    grid.GetEventHandler()->ProcessEvent(enter);
    const double handled = Millis(t);
    const double cpu1 = CpuMillis();
    Ready(frame);
    if (std::getenv("PL_BENCH_SPLIT"))
        std::printf("  handled %.2f ms (cpu %.2f), ready %.2f ms (cpu %.2f)\n", handled, cpu1 - cpu0,
                    Millis(t), CpuMillis() - cpu0);
    return Millis(t);
}

// A typed character as the toolkit hands it to the window with the focus.
void TypeInto(wxWindow& window, wxChar c) {
    wxKeyEvent key(wxEVT_CHAR);
    key.m_keyCode = c;
    key.m_uniChar = c;
    key.SetEventObject(&window);
    window.GetEventHandler()->ProcessEvent(key);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_entry N [FOLDER]\n");
        return 2;
    }
    const int64_t n = std::atoll(argv[1]);
    const std::string folder = BooksFolder(argc > 2 ? argv[2] : nullptr, "plentry");
    if (folder.empty()) return 1;
    // Write-through on, opened on the account.
    std::string account;
    if (!MakeOneAccountBooks(BooksPath(folder), n, account, [&](Options& o) {
            o.AutoSaveManualEntries = 1;
            SetField(o.AccountEntry, account);
        }))
        return 1;
    ZUBApp* app = StartToolkit(folder, argv[0]);
    if (!app) return 1;
    {
        wxEventLoop loop;
        wxEventLoopActivator active(&loop);
        wxTheApp->SetExitOnFrameDelete(false);
        if (!app->StartUp(folder, false)) return 1;
        myFrame& frame = *app->Frame();
        Books& books = *app->GetBooks();
        frame.SelectAccount(books.data.accounts.Find(account));
        Ready(frame);
        myEntryGrid& grid = *frame.EntryPanel()->Grid();
        std::printf("%lld transactions on %s, %u rows shown, write-through %s\n",
                    static_cast<long long>(n), account.c_str(),
                    frame.CurrentDisplay()->RowCount(),
                    books.data.options.AutoSaveManualEntries ? "on" : "off");

        // Names and categories the books hold.
        const std::string payee(FieldText(books.data.payees.Last()->image.payee.Name));
        std::string category;
        for (RecordNode* c = books.data.categories.First(); c; c = RecordList::Next(c))
            if (c->image.category.CategoryType == CATEGORY_EXPENSE)
                category = std::string(FieldText(c->image.category.Name));
        const std::string side = books.data.amountTypes.at(0);

        Entry::Row row = {"5/1/26", payee, category, side, "12.34", "20%", "20%", "bench"};
        EnterRow(frame, grid, row); // the first one settles the display's tail
        std::vector<double> existing;
        for (int i = 0; i < 200; ++i)
            existing.push_back(EnterRow(frame, grid, row));
        Report("Enter to grid ready, existing name", existing);
        if (frame.SaveEnabled()) std::printf("  (unsaved changes after them)\n");

        std::vector<double> created;
        for (int i = 0; i < 5; ++i) {
            row[Entry::COL_PAYEE] = "Bench New " + std::to_string(i);
            created.push_back(EnterRow(frame, grid, row));
        }
        Report("Enter to grid ready, new name (full Save)", created);

        if (std::getenv("PL_BENCH_ENTER_ONLY")) {
            frame.Destroy();
            wxTheApp->ProcessIdle();
            app->ShutDown();
            wxEntryCleanup();
            _exit(0);
        }
        // 5,000 names for the type-ahead: the books' names and more, offered once the account is
        // shown again.
        for (int i = 0; books.data.payees.Size() < 5000; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "Payee %05d Ltd", i);
            books.data.payees.Create(name);
        }
        frame.SelectAccount(books.data.accounts.Find(account));
        Ready(frame);
        myChoiceEditor* editor = grid.ChoiceEditorOf(Entry::COL_PAYEE);
        std::printf("type-ahead over %zu names\n", editor->Names().size());

        std::vector<double> first, next;
        for (int i = 0; i < 50; ++i) {
            grid.ResetFields();
            grid.SetGridCursor(0, Entry::COL_PAYEE);
            Ready(frame);
            auto t = Clock::now();
            TypeInto(*grid.GetGridWindow(), 'p'); // opens the editor on the key
            Ready(frame);
            first.push_back(Millis(t));
            t = Clock::now();
            TypeInto(*editor->Box(), 'a'); // a key into the open box
            Ready(frame);
            next.push_back(Millis(t));
            if (i == 0)
                std::printf("  box shows \"%s\" after \"pa\"\n",
                            editor->Box()->GetValue().utf8_string().c_str());
            grid.DisableCellEditControl();
        }
        Report("type-ahead key opening the name cell", first);
        Report("type-ahead key in the open box", next);

        frame.Destroy();
        wxTheApp->ProcessIdle();
        app->ShutDown();
    }
    wxEntryCleanup();
    if (argc <= 2) std::filesystem::remove_all(folder);
    std::fflush(nullptr);
    _exit(0);
}

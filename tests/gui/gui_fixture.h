// The GUI test fixture: each test gets a fresh temporary program folder (optionally seeded with
// books from a QIF file or a database file), the program's start-up on it, and ways to drive
// the real windows: menu commands, idle passes, the status line, the rows of a display, and
// answers for the message boxes the program shows.
#pragma once

#include "core/runtime/platform/signals.h"

#include "gui/app/ZUBApp.h"
#include "gui/app/myFrame.h"
#include "gui/context/MenuIds.h"
#include "gui/context/WxPort.h"
#include "gui/ui_input.h"
#include "gui/views/myDisplay.h"
#include "gui/views/myEntryPanel.h"

#include "core/interchange/qif_format.h"
#include "core/ledger/ledger.h"
#include "support/recording_port.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/statusbr.h>
#include <wx/testing.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class GuiFixture : public ::testing::Test {
public:
    // Message boxes shown while no answer is scripted get Cancel and fail the test; scripted
    // ones are answered in order. Every box is recorded as "caption|message".
    class BoxHook : public wxModalDialogHook {
    public:
        int Enter(wxDialog* dialog) override {
            std::string shown;
            if (auto* box = dynamic_cast<wxMessageDialog*>(dialog))
                shown = (box->GetTitle() + "|" + box->GetMessage()).ToStdString();
            else
                shown = dialog->GetTitle().ToStdString();
            boxes.push_back(shown);
            if (inspect) inspect(dialog);
            if (answers.empty()) {
                ADD_FAILURE() << "unexpected modal dialog: " << shown;
                return wxID_CANCEL;
            }
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        }
        void Exit(wxDialog*) override {}

        std::deque<int> answers;
        std::vector<std::string> boxes;
        // Looks at each dialog before it is answered (a file dialog's filter, say).
        std::function<void(wxDialog*)> inspect;
    };

    static BoxHook*& Hook() {
        static BoxHook* hook = nullptr;
        return hook;
    }
    static void InstallBoxHook() {
        Hook() = new BoxHook;
        Hook()->Register();
    }
    static void RemoveBoxHook() {
        Hook()->Unregister();
        delete Hook();
        Hook() = nullptr;
    }

protected:
    void SetUp() override {
        startDir_ = std::filesystem::current_path();
        std::string pattern = ::testing::TempDir() + "plgui_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        Hook()->answers.clear();
        Hook()->boxes.clear();
        Hook()->inspect = nullptr;
    }

    void TearDown() override {
        Close();
        EXPECT_TRUE(Hook()->answers.empty()) << "answers left for boxes never shown";
        std::filesystem::current_path(startDir_);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    ZUBApp& App() { return static_cast<ZUBApp&>(*wxTheApp); }
    const std::string& Folder() const { return folder_; }

    // Books made from a QIF file (saved to the database file) before the program starts.
    void SeedQif(const std::string& qifPath) {
        RecordingPort port;
        Books books(port);
        ASSERT_TRUE(Ledger::StartBooks(books, folder_, false));
        ASSERT_EQ(::ImportQif(books, qifPath), 0);
        ASSERT_EQ(Ledger::SaveToDataBase(books), 0);
        books.data.options.AutoBackupOnExit = 0;
        Ledger::ShutdownBooks(books);
        std::filesystem::current_path(startDir_);
    }
    // A database file copied in before the program starts.
    void SeedDatabase(const std::string& databasePath) {
        std::filesystem::create_directories(folder_ + "/Database");
        std::filesystem::copy_file(databasePath, folder_ + "/Database/WODA.zubdb",
                                   std::filesystem::copy_options::overwrite_existing);
    }

    // The program's start-up on the test's folder.
    bool Start(bool withArguments = false) {
        const bool started = App().StartUp(folder_, withArguments);
        // The program's fault handler writes its crash log and exits with 0: a test that
        // crashes must fail instead.
        kem_os_remove_fault_handler();
        // The whole screen, so a click meant for the window never lands beside it.
        if (started && fillScreen && App().Frame())
            App().Frame()->SetSize(wxRect(wxGetClientDisplayRect()));
        Idle();
        return started;
    }
    // Ends the run as the program does once its window is gone: window destroyed, then exit.
    void Close() {
        if (myFrame* frame = App().Frame()) {
            frame->Destroy();
            Idle();
        }
        App().ShutDown();
        std::filesystem::current_path(startDir_);
    }
    bool Restart() {
        Close();
        return Start();
    }

    bool FrameGone() { return App().Frame() == nullptr; }
    myFrame& Frame() { return *App().Frame(); }
    Books& TheBooks() { return *App().GetBooks(); }

    void SendMenu(int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(&Frame());
        Frame().ProcessWindowEvent(event);
        Idle();
    }
    bool MenuEnabled(int id) { return Frame().GetMenuBar()->IsEnabled(id); }

    std::string StatusText() { return Frame().GetStatusBar()->GetStatusText(0).ToStdString(); }

    // Pending events, the pending deletions and one idle pass.
    void Idle() {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
        wxTheApp->ProcessPendingEvents();
    }

    // Answers for the next message boxes, in order (wxID_YES, wxID_NO, wxID_OK, ...).
    void Answer(std::initializer_list<int> answers) {
        for (int a : answers)
            Hook()->answers.push_back(a);
    }
    const std::vector<std::string>& Boxes() { return Hook()->boxes; }

    // Every cell text of a display, ticks as "1" and "0".
    std::vector<std::vector<std::string>> Rows(myDisplay& display) {
        std::vector<std::vector<std::string>> rows;
        for (unsigned row = 0; row < display.RowCount(); ++row) {
            std::vector<std::string> cells;
            for (unsigned col = 0; col < display.GetColumnCount(); ++col)
                cells.push_back(
                    display.CellValue(static_cast<int>(row), static_cast<int>(col)).ToStdString());
            rows.push_back(cells);
        }
        return rows;
    }
    // One column of a display.
    std::vector<std::string> Column(myDisplay& display, int column) {
        std::vector<std::string> cells;
        for (unsigned row = 0; row < display.RowCount(); ++row)
            cells.push_back(display.CellValue(static_cast<int>(row), column).ToStdString());
        return cells;
    }

    std::vector<std::string> AccountListTexts() {
        std::vector<std::string> texts;
        wxListCtrl* list = Frame().AccountList();
        for (long i = 0; i < list->GetItemCount(); ++i)
            texts.push_back(list->GetItemText(i).ToStdString());
        return texts;
    }
    // Clicks the account in the account list; one that is selected already (a list view that
    // keeps it) is double-clicked, as a click would not select it again.
    void SelectAccount(const std::string& name) {
        wxListCtrl* list = Frame().AccountList();
        const long item = list->FindItem(-1, name);
        ASSERT_GE(item, 0) << name;
        list->EnsureVisible(item);
        wxRect rect;
        ASSERT_TRUE(list->GetItemRect(item, rect));
        const wxPoint point(rect.x + 10, rect.y + rect.height / 2);
        if (list->GetItemState(item, wxLIST_STATE_SELECTED) != 0)
            ui::DoubleClickAt(*list, point);
        else
            ui::ClickAt(*list, point);
        Idle();
        ASSERT_EQ(Frame().CurrentViewKind(), ViewKind::Transactions) << name;
        ASSERT_EQ(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), item) << name;
        ASSERT_EQ(FieldText(Frame().CurrentAccount()->image.account.Name), name);
    }

    bool fillScreen = true; // Start gives the main window the whole screen

private:
    std::filesystem::path startDir_;
    std::string folder_;
};

#include "gui/gui_fixture.h"

#include "gui/views/myChoiceEditor.h"
#include "gui/views/myEntryGrid.h"

#include <wx/combobox.h>
#include <wx/uiaction.h>

#include <chrono>
#include <thread>

namespace {

class EntryGridTest : public GuiFixture {
protected:
    void StartOnSamples() {
        SeedQif(std::string(PL_SAMPLES_DIR) + "/vat-quarter.qif");
        ASSERT_TRUE(Start());
        SelectAccount("Business Bank");
        Frame().Raise();
        Settle();
    }
    myEntryGrid& Grid() { return *Frame().EntryPanel()->Grid(); }

    void Settle(int rounds = 5) {
        for (int i = 0; i < rounds; ++i) {
            Idle();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        Idle();
    }
    void ClickCell(int col) {
        wxRect rect = Grid().CellToRect(0, col);
        wxPoint centre = Grid().GetGridWindow()->ClientToScreen(
            wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2));
        wxUIActionSimulator sim;
        sim.MouseMove(centre);
        Settle();
        sim.MouseClick();
        Settle();
    }
    void Type(const char* text) {
        wxUIActionSimulator sim;
        sim.Text(text);
        Settle();
    }
    void Key(int code, int modifiers = wxMOD_NONE) {
        wxUIActionSimulator sim;
        sim.Char(code, modifiers);
        Settle();
    }
    std::string Cell(int col) { return Grid().GetCellValue(0, col).utf8_string(); }
    std::string Focused() {
        wxWindow* w = wxWindow::FindFocus();
        return w ? (w->GetClassInfo()->GetClassName() + wxString(" ") + w->GetName()).utf8_string()
                 : "(none)";
    }
};

TEST_F(EntryGridTest, Explore) {
    StartOnSamples();
    ClickCell(Entry::COL_CATEGORY);
    std::printf("focus after click: %s, cursor col %d\n", Focused().c_str(),
                Grid().GetGridCursorCol());
    Type("f");
    std::printf("focus after f: %s editing=%d\n", Focused().c_str(),
                Grid().IsCellEditControlEnabled());
    if (auto* ed = Grid().ChoiceEditorOf(Entry::COL_CATEGORY))
        std::printf("box: '%s' search '%s'\n", ed->Box()->GetValue().utf8_string().c_str(),
                    ed->SearchText().c_str());
    Type("u");
    if (auto* ed = Grid().ChoiceEditorOf(Entry::COL_CATEGORY))
        std::printf("box after u: '%s' search '%s'\n",
                    ed->Box()->GetValue().utf8_string().c_str(), ed->SearchText().c_str());
    Key(WXK_TAB);
    std::printf("after tab: cell '%s' cursor %d editing=%d focus %s\n",
                Cell(Entry::COL_CATEGORY).c_str(), Grid().GetGridCursorCol(),
                Grid().IsCellEditControlEnabled(), Focused().c_str());
    ClickCell(Entry::COL_DATE);
    Type("7");
    std::printf("date editing=%d focus %s\n", Grid().IsCellEditControlEnabled(), Focused().c_str());
    Key(WXK_TAB);
    std::printf("date cell '%s' status '%s'\n", Cell(0).c_str(), StatusText().c_str());
    Type("g");
    if (auto* ed = Grid().ChoiceEditorOf(Entry::COL_PAYEE))
        std::printf("payee box: '%s' search '%s'\n", ed->Box()->GetValue().utf8_string().c_str(),
                    ed->SearchText().c_str());
    Type("r");
    if (auto* ed = Grid().ChoiceEditorOf(Entry::COL_PAYEE))
        std::printf("payee box: '%s' search '%s'\n", ed->Box()->GetValue().utf8_string().c_str(),
                    ed->SearchText().c_str());
    Type("x");
    if (auto* ed = Grid().ChoiceEditorOf(Entry::COL_PAYEE))
        std::printf("payee box: '%s' search '%s'\n", ed->Box()->GetValue().utf8_string().c_str(),
                    ed->SearchText().c_str());
    Key(WXK_TAB);
    ClickCell(Entry::COL_PAYEE);
    Key(WXK_DELETE);
    if (auto* ed = Grid().ChoiceEditorOf(Entry::COL_PAYEE))
        std::printf("after delete: editing=%d box '%s' search '%s'\n", Grid().IsCellEditControlEnabled(), ed->Box()->GetValue().utf8_string().c_str(),
                    ed->SearchText().c_str());
    Key(WXK_ESCAPE);
    std::printf("after escape: editing=%d cell '%s'\n", Grid().IsCellEditControlEnabled(), Cell(1).c_str());
    Key(WXK_BACK);
    if (auto* ed = Grid().ChoiceEditorOf(Entry::COL_PAYEE))
        std::printf("after back: editing=%d box '%s' search '%s'\n", Grid().IsCellEditControlEnabled(), ed->Box()->GetValue().utf8_string().c_str(),
                    ed->SearchText().c_str());
    Key(WXK_TAB);
    // popup on category
    ClickCell(Entry::COL_CATEGORY);
    Type("s");
    std::printf("cat editing=%d\n", Grid().IsCellEditControlEnabled());
    Key(WXK_DOWN, wxMOD_ALT);
    std::printf("after alt-down: editing=%d focus %s\n", Grid().IsCellEditControlEnabled(), Focused().c_str());
    Key(WXK_UP);
    Key(WXK_RETURN);
    std::printf("after popup enter: editing=%d focus %s cell '%s' status '%s'\n", Grid().IsCellEditControlEnabled(), Focused().c_str(), Cell(2).c_str(), StatusText().c_str());
    Key(WXK_TAB);
    std::printf("payee '%s' cat '%s' side '%s'\n", Cell(1).c_str(), Cell(2).c_str(),
                Cell(3).c_str());
    Key(WXK_TAB);
    Key(WXK_TAB);
    Type("120");
    Key(WXK_RETURN);
    std::printf("status '%s' rows %u cells '%s' '%s'\n", StatusText().c_str(),
                Frame().CurrentDisplay()->RowCount(), Cell(1).c_str(), Cell(4).c_str());
}

} // namespace

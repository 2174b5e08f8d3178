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


} // namespace

// The panel under an account's transactions that holds the entry grid.
#pragma once

#include <wx/panel.h>

class EntryGridHost;
class myEntryGrid;

class myEntryPanel : public wxPanel {
public:
    myEntryPanel(wxWindow* parent, wxWindowID id, EntryGridHost& host);

    myEntryGrid* Grid() const { return grid_; }
    // The grid for the account now shown: its lists, editors and a clean row.
    void Reset();
    // Places the panel and fits the grid's columns to its width.
    void Place(int x, int y, int width, int height);
    // The height the panel keeps whatever the window's size.
    int NaturalHeight() const;

private:
    myEntryGrid* grid_;
};

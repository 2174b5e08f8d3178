// The table of screenshots: one entry per picture, in the order they are taken. Each entry
// brings the main window to what it shows, and may tidy up after the picture (close a form).
#pragma once

#include <functional>
#include <string>
#include <vector>

class myFrame;
class wxFrame;

// The account the sample books open on.
constexpr const char* kShotAccount = "Business Bank";

struct Shot {
    std::string file;
    std::function<void(myFrame&)> show;
    std::function<void(myFrame&)> after;
    // The window pictured, when not the main window (a report window).
    std::function<wxFrame*(myFrame&)> window;
};

std::vector<Shot> Shots();

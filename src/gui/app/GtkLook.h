// Settings of the GTK toolkit that make its controls behave as the program expects.
#pragma once

// Drop-down lists (combo boxes and choices) pop up as a scrolled list, as on other desktops,
// instead of a menu with one item per entry: GTK builds such a menu in time that grows with the
// square of the entries (seconds for a few thousand names). Once per process; nothing elsewhere.
void UseListPopups();

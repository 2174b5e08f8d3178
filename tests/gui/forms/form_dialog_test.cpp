#include "gui/gui_fixture.h"

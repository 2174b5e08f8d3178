#include "gui/app/ZUBApp.h"

wxIMPLEMENT_APP(ZUBApp);

// The runtime in one include.
#pragma once

#include "core/runtime/calendar.h"
#include "core/runtime/record_file.h"
#include "core/runtime/status.h"
#include "core/runtime/threads.h"
#include "core/runtime/trace.h"

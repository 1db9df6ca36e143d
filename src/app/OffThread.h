#pragma once

#include "app/Context.h"

#include <functional>

namespace app {

// Runs `task` on a thread of its own with a copy of the program state and its own
// connections, while the calling thread goes on handling events. Messages the task shows are
// shown afterwards, in order (questions are answered No: a task asks nothing once it runs); a
// renewed (or dropped) session and the key counters are taken back.
void RunOffUiThread(Context& ctx, const std::function<void(Context&)>& task);

}  // namespace app

#pragma once
// Bringing the settings and answer windows forward.

#include "common/result.h"
#include "shell/shell.h"

namespace sv::windows {

// Shows and focuses "settings"; failures are dropped. Never fails: a missing window is only
// reported on standard error.
void open_settings_window(shell::App& app);

// Shows "answer", unminimizes it (a failure is dropped) and focuses it.
Status show_answer_window(shell::App& app);

}  // namespace sv::windows

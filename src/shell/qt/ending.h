#pragma once
// The program's orderly end, one path for the tray's "Quit", the updater's restart, the signals
// SIGTERM, SIGINT and SIGHUP and the end of the session: the single-instance guard stops
// listening (its socket goes), the clipboard the program still owns is handed to the desktop's
// clipboard manager, and the process ends with its exit code. No window is closed or hidden
// first and no page is told.

#include <chrono>

namespace sv::shell::qt {

class QtApp;

// How long the end waits for the clipboard manager to take the content.
inline constexpr std::chrono::milliseconds kClipboardHandOverLimit{3000};

// On the main thread; never returns.
[[noreturn]] void endProcess(QtApp& app, int code);

// From now on SIGTERM, SIGINT and SIGHUP end the process through endProcess with exit code 0; a
// second signal while that end runs ends it at once. Call after the web engine has started (it
// resets these signals to their defaults when it starts).
void endOnSignals(QtApp& app);

}  // namespace sv::shell::qt

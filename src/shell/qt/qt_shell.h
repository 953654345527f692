#pragma once
// The Qt desktop shell: the builder that the composition root hands to the program code.

#include <functional>
#include <memory>

#include "platform/platform.h"
#include "shell/shell.h"

namespace sv::shell::qt {

// argc/argv must outlive the process (main's own are fine); the platform's layers likewise.
// `toolkitUp` runs on the main thread once the toolkit has connected to the display, before any
// window exists.
std::unique_ptr<Builder> makeBuilder(int argc, char** argv, platform::Platform platform,
                                     std::function<void()> toolkitUp = {});

// Adds the web engine's flags to the environment; call before any thread is started.
void keepHiddenPagesOnTime();

// Queues a task on the main thread's event loop and returns at once; callable from any thread.
void postToMain(std::function<void()> task);

}  // namespace sv::shell::qt

#pragma once
// The program's view of one window (shell::Window) over its widget; every call runs on the main
// thread.

#include <memory>

#include "shell/shell.h"

namespace sv::shell::qt {

class ShellView;

std::unique_ptr<Window> makeWindow(ShellView& view);

}  // namespace sv::shell::qt

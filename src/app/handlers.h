#pragma once
// What the program does on window events, tray-menu clicks and a second launch.

#include <string>
#include <vector>

#include "shell/shell.h"

namespace sv::app {

// No window closes: "answer" hands a close request to its page, "settings" and "main" hide.
// "main" follows its scale changes.
void handle_window_event(shell::App& app, shell::Window& window, shell::WindowEvent& event);

// "last_answer", "settings", "quit"; any other id does nothing.
void handle_tray_menu_event(shell::App& app, const std::string& itemId);

// A second launch brings "settings" forward; its arguments are not looked at.
void handle_second_instance(shell::App& app, std::vector<std::string> args, std::string cwd);

}  // namespace sv::app

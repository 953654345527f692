#include "windows/windows.h"

#include <iostream>

namespace sv::windows {

void open_settings_window(shell::App& app) {
  shell::Window* settings = app.window("settings");
  if (!settings) {
    std::cerr << "Settings window not found in app state!" << std::endl;
    return;
  }
  // Showing is best effort: the callers (tray, second launch, start-up) have no one to tell.
  // A minimised window is brought back too, or the tray's "Settings" would show nothing.
  (void)settings->show();
  (void)settings->unminimize();
  (void)settings->setFocus();
}

Status show_answer_window(shell::App& app) {
  shell::Window* answer = app.window("answer");
  if (!answer) return error("Answer window not found");
  if (auto shown = answer->show(); !shown) return shown;
  (void)answer->unminimize();
  return answer->setFocus();
}

}  // namespace sv::windows

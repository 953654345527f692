#include "app/handlers.h"

#include "overlay/overlay.h"
#include "windows/windows.h"

namespace sv::app {

void handle_window_event(shell::App& app, shell::Window& window, shell::WindowEvent& event) {
  const std::string& label = window.label();
  switch (event.kind) {
    case shell::WindowEvent::Kind::CloseRequested:
      if (label == "answer") {
        if (event.preventClose) event.preventClose();
        // The answer page closes by its own rule (hide or minimize); only when it cannot hear
        // the request does the back end hide the window itself.
        if (!app.emitTo("answer", "answer-close-requested", nullptr)) (void)window.hide();
      } else if (label == "settings" || label == "main") {
        // Both pages stay loaded for the life of the process: closing "settings" keeps its
        // state, and a closed overlay would take the push-to-talk listeners with it.
        if (event.preventClose) event.preventClose();
        (void)window.hide();
      }
      break;
    case shell::WindowEvent::Kind::ScaleFactorChanged:
      if (label == "main") {
        if (auto memory = app.state<overlay::PlacementMemory>())
          overlay::reapply_overlay_placement(*memory, window, event.newInnerSize.width, event.newInnerSize.height);
      }
      break;
    case shell::WindowEvent::Kind::Other:
      break;
  }
}

void handle_tray_menu_event(shell::App& app, const std::string& itemId) {
  if (itemId == "last_answer") {
    if (!app.emitTo("main", "show-last-answer", nullptr)) (void)windows::show_answer_window(app);
  } else if (itemId == "settings") {
    windows::open_settings_window(app);
  } else if (itemId == "quit") {
    app.exit(0);
  }
}

void handle_second_instance(shell::App& app, std::vector<std::string>, std::string) {
  windows::open_settings_window(app);
}

}  // namespace sv::app

/*
 * Puts the application into its visible starting state when the shell calls the setup hook.
 * setup_app opens the settings window, places the overlay, builds the tray and then registers
 * push-to-talk, stopping at the first step that returns an error. A hotkey that cannot be parsed
 * or registered is only reported on stderr, while a missing ShortcutMapping is an error.
 */
#include "app/setup.h"

#include <iostream>

#include "app/handlers.h"
#include "hotkeys/shortcuts.h"
#include "platform/accelerator.h"
#include "windows/windows.h"

namespace sv::app {

shell::PhysicalPosition overlayStartPosition(const shell::Monitor& monitor, shell::PhysicalSize overlay) {
  // Unsigned arithmetic wraps at 32 bits; the casts back are two's complement.
  int32_t spare = int32_t(monitor.size.width - overlay.width);
  // A 400 x 100 overlay on a 1920 x 1080 monitor at (0, 0) lands at x = 1520 / 2 = 760 and y =
  // 1080 - 100 - 40 = 940. An overlay 101 px wider than its monitor gives spare = -101 and starts
  // 50 px left of the monitor's edge.
  int32_t x = int32_t(uint32_t(monitor.position.x) + uint32_t(spare / 2));
  int32_t y = int32_t(uint32_t(monitor.position.y) + monitor.size.height - overlay.height - 40u);
  return {x, y};
}

namespace {

// "main" stays out of the user's way: no focus, no clicks, at the bottom of its monitor.
Status placeOverlay(shell::Window& main) {
  (void)main.setFocusable(false);
  (void)main.setIgnoreCursorEvents(true);
  auto monitor = main.currentMonitor();
  // Without a known monitor the overlay keeps its position and start-up goes on; an unreadable
  // size below is passed up as an error.
  if (!monitor || !*monitor) return {};
  auto size = main.outerSize();
  if (!size) return Error{size.error()};
  (void)main.setPosition(overlayStartPosition(**monitor, *size));
  return {};
}

Status buildTray(shell::App& app) {
  std::vector<std::shared_ptr<shell::MenuItem>> items;
  for (auto [id, text] : {std::pair{"last_answer", "Last answer"}, std::pair{"settings", "Settings"},
                          std::pair{"quit", "Quit"}}) {
    auto item = app.createMenuItem(shell::MenuItem{id, text, true, std::nullopt});
    if (!item) return Error{item.error()};
    items.push_back(std::move(*item));
  }
  auto menu = app.createMenu(std::move(items));
  if (!menu) return Error{menu.error()};
  auto icon = app.defaultWindowIcon();
  if (!icon) return {};  // no picture, no tray icon; the menu goes unused
  return app.buildTrayIcon(*icon, *menu, handle_tray_menu_event);
}

Status registerPushToTalk(shell::App& app, const std::string& accelerator) {
  auto mapping = app.state<hotkeys::ShortcutMapping>();
  if (!mapping) return error("ShortcutMapping is not managed as shared state");
  platform::Hotkeys* service = app.platform().hotkeys;
  if (!service) {
    std::cerr << "Failed to register global shortcut: no hotkey service" << std::endl;
    return {};
  }
  auto hotkey = platform::parseAccelerator(accelerator);
  // Text that does not parse falls back to F8, so a mistyped setting still leaves a key to try.
  if (!hotkey) hotkey = platform::parseAccelerator("F8");
  if (!hotkey) {
    std::cerr << "Failed to register global shortcut: " << hotkey.error() << std::endl;
    return {};
  }
  // Recorded before registration, so the handler can find the feature from the first press on.
  mapping->insert(*hotkey, "ptt");
  // The mapping's lock is released here: the service's handler takes it on every shortcut.
  if (auto registered = service->registerHotkey(*hotkey); !registered)
    std::cerr << "Failed to register global shortcut: " << registered.error() << std::endl;
  return {};
}

}  // namespace

Status setup_app(shell::App& app, std::string accelerator) {
  windows::open_settings_window(app);
  if (shell::Window* main = app.window("main")) {
    if (auto placed = placeOverlay(*main); !placed) return placed;
  }
  if (auto tray = buildTray(app); !tray) return tray;
  return registerPushToTalk(app, accelerator);
}

}  // namespace sv::app

#pragma once
// The one handler through which the pages reach the program's own commands.

#include <functional>

#include "common/result.h"
#include "credentials/secrets.h"
#include "hotkeys/shortcuts.h"
#include "insertion/insertion.h"
#include "overlay/overlay.h"
#include "shell/shell.h"
#include "windows/windows.h"

namespace sv::app {

// The command bodies the dispatcher calls; the program's own by default, replaceable in tests.
struct CommandBodies {
  std::function<decltype(insertion::type_text)> typeText = insertion::type_text;
  std::function<decltype(insertion::foreground_app)> foregroundApp = insertion::foreground_app;
  std::function<decltype(insertion::collect_open_window)> collectOpenWindow = insertion::collect_open_window;
  std::function<decltype(credentials::secret_get)> secretGet = credentials::secret_get;
  std::function<decltype(credentials::secret_set)> secretSet = credentials::secret_set;
  std::function<decltype(credentials::secret_delete)> secretDelete = credentials::secret_delete;
  std::function<decltype(hotkeys::update_hotkey)> updateHotkey = hotkeys::update_hotkey;
  std::function<decltype(hotkeys::update_feature_shortcut)> updateFeatureShortcut =
      hotkeys::update_feature_shortcut;
  std::function<decltype(hotkeys::modifiers_held)> modifiersHeld = hotkeys::modifiers_held;
  std::function<decltype(overlay::position_overlay)> positionOverlay = overlay::position_overlay;
  std::function<decltype(overlay::expand_overlay)> expandOverlay = overlay::expand_overlay;
  std::function<decltype(overlay::collapse_overlay)> collapseOverlay = overlay::collapse_overlay;
  std::function<decltype(overlay::begin_overlay_placement)> beginOverlayPlacement =
      overlay::begin_overlay_placement;
  std::function<decltype(overlay::end_overlay_placement)> endOverlayPlacement =
      overlay::end_overlay_placement;
  std::function<decltype(windows::show_answer_window)> showAnswerWindow = windows::show_answer_window;
  std::function<decltype(windows::open_settings_window)> openSettingsWindow = windows::open_settings_window;
};

// As dispatch_command, with the given bodies; they must outlive every type_text task.
bool dispatchWith(const CommandBodies& bodies, shell::App& app, shell::Invocation invocation);

// True when the name is one of the program's commands: the call is answered, or (type_text)
// will be answered by its task on the worker pool. False declines the call unanswered.
bool dispatch_command(shell::App& app, shell::Invocation invocation);

}  // namespace sv::app

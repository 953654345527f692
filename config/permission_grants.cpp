/*
 * Holds the table of service commands the pages may call and expands it into the PermissionGrants
 * of the context. permissionGrants walks grantedCommands twice: first to write one or two grants
 * per row, then to give each scope number its values. The number ties the two results together, as
 * it appears both in a grant and as a key of commandScopes. Both tables are constants built on
 * first use, while permissionGrants makes a new copy at each call.
 */
#include "config/permission_grants.h"

#include <algorithm>
#include <string>

namespace sv::config {

// Rows hold string views, so their texts must outlive the table; literals do. A row without a
// third value gets scope 0, which permissionGrants reads as no scoped entry. The numbers 1 to 88
// are each used once, and a new scoped row needs a free one: with a repeated number two commands
// would share one entry in commandScopes. Row order does not affect the result, since the grants
// are sorted later.
const std::vector<GrantedCommand>& grantedCommands() {
  static const std::vector<GrantedCommand> table{
      // Application information.
      {"app", "bundle_type", 47},
      {"app", "identifier", 46},
      {"app", "name", 44},
      {"app", "register_listener", 48},
      {"app", "remove_listener", 49},
      {"app", "shell_version", 45},
      {"app", "version", 43},
      // Clipboard: text only.
      {"clipboard-manager", "read_text"},
      {"clipboard-manager", "write_text"},
      // Events.
      {"event", "emit", 11},
      {"event", "emit_to", 12},
      {"event", "listen", 9},
      {"event", "unlisten", 10},
      // File access, within its global scope.
      {"fs", "copy_file"},
      {"fs", "create"},
      {"fs", "exists"},
      {"fs", "fstat"},
      {"fs", "ftruncate"},
      {"fs", "lstat"},
      {"fs", "mkdir"},
      {"fs", "open"},
      {"fs", "read"},
      {"fs", "read_dir"},
      {"fs", "read_file"},
      {"fs", "read_text_file"},
      {"fs", "read_text_file_lines"},
      {"fs", "read_text_file_lines_next"},
      {"fs", "remove"},
      {"fs", "rename"},
      {"fs", "seek"},
      {"fs", "stat"},
      {"fs", "truncate"},
      {"fs", "unwatch"},
      {"fs", "watch"},
      {"fs", "write"},
      {"fs", "write_file"},
      {"fs", "write_text_file"},
      // Images.
      {"image", "from_bytes", 51},
      {"image", "from_path", 52},
      {"image", "new", 50},
      {"image", "rgba", 53},
      {"image", "size", 54},
      // Menus.
      {"menu", "append", 57},
      {"menu", "create_default", 65},
      {"menu", "get", 63},
      {"menu", "insert", 59},
      {"menu", "is_checked", 75},
      {"menu", "is_enabled", 70},
      {"menu", "items", 62},
      {"menu", "new", 56},
      {"menu", "popup", 64},
      {"menu", "prepend", 58},
      {"menu", "remove", 60},
      {"menu", "remove_at", 61},
      {"menu", "set_accelerator", 72},
      {"menu", "set_as_app_menu", 66},
      {"menu", "set_as_help_menu_for_nsapp", 74},
      {"menu", "set_as_window_menu", 67},
      {"menu", "set_as_windows_menu_for_nsapp", 73},
      {"menu", "set_checked", 76},
      {"menu", "set_enabled", 71},
      {"menu", "set_icon", 77},
      {"menu", "set_text", 69},
      {"menu", "text", 68},
      // URL opener, within its global scope.
      {"opener", "open_url"},
      {"opener", "reveal_item_in_dir"},
      // Paths.
      {"path", "basename", 7},
      {"path", "dirname", 5},
      {"path", "extname", 6},
      {"path", "is_absolute", 8},
      {"path", "join", 4},
      {"path", "normalize", 3},
      {"path", "resolve", 2},
      {"path", "resolve_directory", 1},
      // Process control: restart only, never exit.
      {"process", "restart"},
      // Resource handles.
      {"resources", "close", 55},
      // Key-value store.
      {"store", "clear"},
      {"store", "delete"},
      {"store", "entries"},
      {"store", "get"},
      {"store", "get_store"},
      {"store", "has"},
      {"store", "keys"},
      {"store", "length"},
      {"store", "load"},
      {"store", "reload"},
      {"store", "reset"},
      {"store", "save"},
      {"store", "set"},
      {"store", "values"},
      // Tray icons.
      {"tray", "get_by_id", 79},
      {"tray", "new", 78},
      {"tray", "remove_by_id", 80},
      {"tray", "set_icon", 81},
      {"tray", "set_icon_as_template", 87},
      {"tray", "set_menu", 82},
      {"tray", "set_show_menu_on_left_click", 88},
      {"tray", "set_temp_dir_path", 86},
      {"tray", "set_title", 84},
      {"tray", "set_tooltip", 83},
      {"tray", "set_visible", 85},
      // Updater.
      {"updater", "check"},
      {"updater", "download"},
      {"updater", "download_and_install"},
      {"updater", "install"},
      // Web views.
      {"webview", "get_all_webviews", 39},
      {"webview", "internal_toggle_devtools", 42},
      {"webview", "webview_position", 40},
      {"webview", "webview_size", 41},
      // Windows: the queries, the maximize toggle, and five commands that change the window.
      {"window", "available_monitors", 34},
      {"window", "current_monitor", 31},
      {"window", "cursor_position", 35},
      {"window", "get_all_windows", 13},
      {"window", "hide"},
      {"window", "inner_position", 15},
      {"window", "inner_size", 17},
      {"window", "internal_toggle_maximize", 38},
      {"window", "is_always_on_top", 37},
      {"window", "is_closable", 27},
      {"window", "is_decorated", 23},
      {"window", "is_enabled", 29},
      {"window", "is_focused", 22},
      {"window", "is_fullscreen", 19},
      {"window", "is_maximizable", 25},
      {"window", "is_maximized", 21},
      {"window", "is_minimizable", 26},
      {"window", "is_minimized", 20},
      {"window", "is_resizable", 24},
      {"window", "is_visible", 28},
      {"window", "minimize"},
      {"window", "monitor_from_point", 33},
      {"window", "outer_position", 16},
      {"window", "outer_size", 18},
      {"window", "primary_monitor", 32},
      {"window", "scale_factor", 14},
      {"window", "set_skip_taskbar"},
      {"window", "show"},
      {"window", "start_dragging"},
      {"window", "theme", 36},
      {"window", "title", 30},
  };
  return table;
}

// Every grant gets a copy of this whole list, so the three windows are granted the same commands.
// The labels are those set in windowDefinitions; a window added there appears in no grant until
// its label is added here too.
const std::vector<std::string>& grantedWindows() {
  static const std::vector<std::string> labels{"answer", "main", "settings"};
  return labels;
}

PermissionGrants permissionGrants() {
  PermissionGrants out;
  for (const GrantedCommand& c : grantedCommands()) {
    // The row {"event", "emit", 11} gives "plugin:event|emit" twice, first without a scope, then
    // with 11; {"store", "get"} gives "plugin:store|get" once. The 140 rows, 88 of them scoped,
    // make 228 grants. The plain entry has to be pushed first, because the stable sort keeps the
    // order of equal names.
    const std::string name = "plugin:" + std::string(c.service) + "|" + std::string(c.command);
    out.grants.push_back(CommandGrant{name, grantedWindows(), std::nullopt});
    if (c.scope != 0) out.grants.push_back(CommandGrant{name, grantedWindows(), c.scope});
  }
  // Ordered by name, byte by byte; a command's plain entry stays before its scoped one.
  std::stable_sort(out.grants.begin(), out.grants.end(),
                   [](const CommandGrant& a, const CommandGrant& b) { return a.command < b.command; });

  // The numbered scopes name two of the program's own commands, which no grant governs; the
  // services that receive them read no scope, so they restrict nothing.
  for (const GrantedCommand& c : grantedCommands()) {
    // Zero means no scope, so without this test the map would gain an entry 0 that no grant refers
    // to.
    if (c.scope == 0) continue;
    // Each number gets the same values: two allowed objects, {"command": "update_hotkey"} and
    // {"command": "type_text"}, and an empty deny list. The doubled braces matter, since
    // nlohmann::json reads a list of pairs headed by strings as an object.
    out.commandScopes[c.scope] = ScopeValues{
        {nlohmann::json{{"command", "update_hotkey"}}, nlohmann::json{{"command", "type_text"}}}, {}};
  }

  // The first pattern names the folder itself, the second what lies beneath it.
  out.fsAllow = {std::string(kAppLocalData), std::string(kAppLocalData) + "/**"};
  // Four patterns end in a wildcard and admit a whole scheme; the last is one exact address.
  out.openerAllow = {"mailto:*", "tel:*", "http://*", "https://*", "ms-windows-store://downloadsandupdates"};
  return out;
}

}  // namespace sv::config

#pragma once
// The application context: everything about the program that is fixed when it is built
// (identity, windows, updater settings, pages, icon, permission grants).

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace sv::config {

struct SemanticVersion {
  uint64_t major = 0, minor = 0, patch = 0;
  std::string pre, build;
  friend bool operator==(const SemanticVersion&, const SemanticVersion&) = default;
};

struct WindowDefinition {
  std::string label;
  std::string title;
  std::string url = "index.html";
  double width = 800, height = 600;
  std::optional<double> minWidth, minHeight, maxWidth, maxHeight;
  std::optional<double> x, y;
  bool center = false;
  bool create = true;
  bool visible = false;
  bool focus = false;
  bool focusable = true;
  bool transparent = false;
  bool decorations = true;
  bool shadow = true;
  bool alwaysOnTop = false;
  bool skipTaskbar = false;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool dragDropEnabled = true;
  bool fullscreen = false;
  bool maximized = false;
  bool alwaysOnBottom = false;
  bool visibleOnAllWorkspaces = false;
  bool contentProtected = false;
  bool incognito = false;
  bool zoomHotkeysEnabled = false;
  bool useHttpsScheme = false;
};

// One compressed file of the built pages, as compiled into the executable.
struct EmbeddedFile {
  std::string path;              // "/index.html", "/assets/index-abc.js"
  const uint8_t* brotli = nullptr;  // Brotli-compressed bytes
  size_t size = 0;
};

struct EmbeddedPages {
  std::vector<EmbeddedFile> files;
};

struct Icon {
  uint32_t width = 0, height = 0;
  const uint8_t* rgba = nullptr;  // width * height * 4 bytes, in the executable
  size_t size = 0;
};

struct PackageInformation {
  std::string name;
  SemanticVersion version;
  std::string authors;
  std::string description;
  std::string crateName;
};

struct UpdaterSettings {
  std::vector<std::string> endpoints;
  std::string pubkey;
  std::string windowsInstallMode;
};

// Permission data: which service commands each window may call, and the scopes.
struct CommandGrant {
  std::string command;                  // "plugin:store|get"
  std::vector<std::string> windows;     // wildcard patterns of window labels
  std::optional<uint64_t> scope = std::nullopt;  // the numbered command scope handed to the command, if any
};

// What a scope admits and refuses: JSON objects of one member ("path", "url" or "command").
struct ScopeValues {
  std::vector<nlohmann::json> allow;
  std::vector<nlohmann::json> deny;
};

struct PermissionGrants {
  std::vector<CommandGrant> grants;
  std::vector<std::string> fsAllow;       // path patterns; "$APPLOCALDATA" unresolved
  std::vector<std::string> openerAllow;   // URL patterns
  std::map<uint64_t, ScopeValues> commandScopes;  // read by no service; carried as built
};

struct ApplicationContext {
  std::string productName;
  std::string version;
  std::string identifier;
  std::vector<WindowDefinition> windows;
  std::string devUrl;
  std::string frontendDist;
  std::vector<std::string> iconFiles;
  nlohmann::json pluginSettings;  // {"updater": {...}}
  UpdaterSettings updater;
  PackageInformation package;
  std::optional<Icon> defaultWindowIcon;
  std::shared_ptr<const EmbeddedPages> pages;
  PermissionGrants permissions;
};

}  // namespace sv::config

#include "shell/services/engine_folders.h"

#include <system_error>

#include "shell/services/scope.h"

namespace sv::services {

namespace fs = std::filesystem;

namespace {

// An XDG base folder: the variable when it holds an absolute path (others are to be ignored),
// else the default below the home folder.
std::optional<fs::path> baseFolder(const EnvironmentLookup& environment, const char* variable,
                                   const char* belowHome) {
  if (auto value = environment(variable); value && fs::path(*value).is_absolute()) return fs::path(*value);
  auto home = environment("HOME");
  if (!home || !fs::path(*home).is_absolute()) return std::nullopt;
  return fs::path(*home) / belowHome;
}

bool inside(const fs::path& folder, const fs::path& data) {
  auto f = resolvePhysically(folder);
  auto d = resolvePhysically(data);
  if (!f || !d) return true;  // what cannot be told apart is not used
  const fs::path a = f->lexically_normal(), b = d->lexically_normal();
  auto ai = a.begin();
  for (auto bi = b.begin(); bi != b.end(); ++bi, ++ai) {
    if (bi->empty()) continue;  // a trailing separator
    if (ai == a.end() || *ai != *bi) return false;
  }
  return true;
}

// The base when the engine's folders below it stay out of the data folder.
std::optional<fs::path> usable(std::optional<fs::path> base, const std::string& identifier, const fs::path& data) {
  if (!base || inside(*base / identifier, data)) return std::nullopt;
  return base;
}

}  // namespace

EngineFolders engineFolders(const std::string& identifier, const std::string& profileName,
                            const fs::path& dataFolder, const EnvironmentLookup& environment) {
  const auto layout = [&](const fs::path& base) { return base / identifier / "QtWebEngine" / profileName; };
  const auto state = usable(baseFolder(environment, "XDG_STATE_HOME", ".local/state"), identifier, dataFolder);
  const auto cache = usable(baseFolder(environment, "XDG_CACHE_HOME", ".cache"), identifier, dataFolder);
  EngineFolders folders;
  folders.profileBase = state ? state : cache;
  if (folders.profileBase) folders.profile = layout(*folders.profileBase);
  if (cache) folders.cache = layout(*cache);
  return folders;
}

Status moveEngineFolder(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(from, ec)) || fs::exists(fs::symlink_status(to, ec))) return {};
  fs::create_directories(to.parent_path(), ec);
  if (ec) return error("cannot make the folder " + to.parent_path().string() + ": " + ec.message());
  fs::rename(from, to, ec);
  if (ec) return error("cannot move " + from.string() + " to " + to.string() + ": " + ec.message());
  return {};
}

}  // namespace sv::services

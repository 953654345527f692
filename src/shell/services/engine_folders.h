#pragma once
// Where the web engine keeps its own files: outside the application's data folder, which the
// pages' file service may read and change.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "common/result.h"

namespace sv::services {

// The engine lays a named profile out as "<base>/<identifier>/QtWebEngine/<name>" below an XDG
// base folder.
struct EngineFolders {
  // The base folder the engine is to take as its data folder while it creates the profile, and
  // the profile's folder below it (local storage, cookies, preferences); none: keep the profile
  // in memory only.
  std::optional<std::filesystem::path> profileBase;
  std::optional<std::filesystem::path> profile;
  // The HTTP cache; none: keep it in memory only.
  std::optional<std::filesystem::path> cache;
};

// An environment variable's value, or nothing when unset.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

// The profile goes below the XDG state folder, the cache below the XDG cache folder. A folder
// that would lie inside `dataFolder` (followed through links, as the file service follows them)
// is not used: the profile then goes below the cache folder, and when that lies inside as well,
// the engine keeps it in memory.
EngineFolders engineFolders(const std::string& identifier, const std::string& profileName,
                            const std::filesystem::path& dataFolder, const EnvironmentLookup& environment);

// Moves the engine's folder of an earlier version, kept inside the data folder, to where it
// belongs now; nothing happens when there is none or the new place is taken.
Status moveEngineFolder(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace sv::services

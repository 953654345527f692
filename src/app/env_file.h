#pragma once
// Environment files: KEY=VALUE lines loaded into the process environment at start-up,
// looked for from a directory upward, never overwriting a variable that is already set.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"

namespace sv::app {

// The process environment as the loader reads and changes it.
class Environment {
 public:
  virtual ~Environment() = default;
  // The raw value, or none when the variable is unset.
  virtual std::optional<std::string> get(const std::string& name) const = 0;
  virtual void set(const std::string& name, const std::string& value) = 0;
};

// getenv/setenv; use only while no other thread runs.
class ProcessEnvironment : public Environment {
 public:
  std::optional<std::string> get(const std::string& name) const override;
  void set(const std::string& name, const std::string& value) override;
};

// An in-memory environment for tests and dry runs.
class MapEnvironment : public Environment {
 public:
  MapEnvironment() = default;
  explicit MapEnvironment(std::map<std::string, std::string> vars) : vars(std::move(vars)) {}
  std::optional<std::string> get(const std::string& name) const override;
  void set(const std::string& name, const std::string& value) override { vars[name] = value; }
  std::map<std::string, std::string> vars;
};

bool isValidUtf8(std::string_view text);

// The value of a variable when it is set and valid UTF-8 text.
std::optional<std::string> textVariable(const Environment& env, const std::string& name);

// Looks for `name` joined to `start`, then to each parent of `start` up to the root. A directory
// or a missing path means "go on upward"; any other error (e.g. permission denied) ends the search.
Result<std::filesystem::path> findEnvFile(const std::filesystem::path& start, const std::string& name);

// Applies the entries of one file in order; stops at the first read error or entry that does
// not parse, keeping what was applied before it.
Status loadEnvFile(const std::filesystem::path& file, Environment& env);

// Applies the entries of one text (the content of a file), as loadEnvFile does.
Status loadEnvText(std::string_view text, Environment& env);

// findEnvFile + loadEnvFile.
Status loadEnvFrom(const std::filesystem::path& start, const std::string& name, Environment& env);

// Start-up's rule: "../.env" from `start` upward, and ".env" only when that load fails.
// Neither failure is reported.
void loadEnvironmentFiles(const std::filesystem::path& start, Environment& env);

}  // namespace sv::app

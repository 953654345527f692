#pragma once
// The key-value store: JSON object files in the application's configuration folder, one state
// per file for the whole process, shared by every handle in every window. The file on disk
// changes only on save, which replaces it atomically.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "common/result.h"

namespace sv::services {

using json = nlohmann::ordered_json;

// Writes a file so that it holds either its old or its new bytes at every moment: a temporary
// file beside it with the permission bits `mode`, flushed to disk, then renamed over it.
// `beforeReplace` runs between the two.
Status writeFileAtomically(const std::filesystem::path& file, std::string_view bytes, unsigned mode = 0644,
                           const std::function<void()>& beforeReplace = {});

class StoreService {
 public:
  using Clock = std::function<int64_t()>;                // milliseconds since the epoch
  using Warn = std::function<void(const std::string&)>;  // one line to standard error

  explicit StoreService(std::filesystem::path folder, Clock now = {}, Warn warn = {});

  // Loads the file into the shared state on its first use; later loads change nothing.
  Status load(std::string_view name);
  bool loaded(std::string_view name);

  Result<std::optional<json>> get(std::string_view name, const std::string& key);
  Status set(std::string_view name, const std::string& key, json value);
  Result<bool> erase(std::string_view name, const std::string& key);  // true when it existed
  Result<bool> has(std::string_view name, const std::string& key);
  Result<std::vector<std::string>> keys(std::string_view name);
  Result<json> values(std::string_view name);
  Result<json> entries(std::string_view name);  // [[key, value], ...]
  Result<size_t> length(std::string_view name);
  Status clear(std::string_view name);
  Status save(std::string_view name);
  // Replaces the shared state with what the file holds now.
  Status reload(std::string_view name);

  // Where a store name lives; refuses names that would leave the folder.
  Result<std::filesystem::path> fileOf(std::string_view name) const;

  // Tests: runs after the new file is complete and before it replaces the old one.
  void setBeforeReplace(std::function<void()> hook) { beforeReplace_ = std::move(hook); }

 private:
  Result<json> readFile(const std::filesystem::path& file, bool initial);
  Result<json*> state(std::string_view name);

  // Runs `op` on the file's shared state under the lock, loading the file on first use.
  template <class Op>
  auto withState(std::string_view name, Op&& op) -> Result<decltype(op(std::declval<json&>()))> {
    using R = decltype(op(std::declval<json&>()));
    std::lock_guard lock(mutex_);
    auto s = state(name);
    if (!s) return Error{s.error()};
    if constexpr (std::is_void_v<R>) {
      op(**s);
      return {};
    } else {
      return op(**s);
    }
  }

  std::filesystem::path folder_;
  Clock now_;
  Warn warn_;
  std::function<void()> beforeReplace_;
  std::mutex mutex_;
  std::map<std::string, json, std::less<>> files_;
};

}  // namespace sv::services

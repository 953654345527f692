#pragma once
// The key-value store: JSON object files in the application's configuration folder, one state
// per file for the whole process, shared by every handle in every window. The file on disk
// changes only on save, which replaces it atomically. A save takes a snapshot of the state at
// once (a list of shared, never-changed values) and writes it off the caller's thread, so a large
// file costs the main thread nothing; each value's text is made once and reused by later saves.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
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
  using Done = std::function<void(Status)>;

  explicit StoreService(std::filesystem::path folder, Clock now = {}, Warn warn = {});
  ~StoreService();  // waits for the saves that are still being written
  StoreService(StoreService&&) = delete;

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
  // Writes the state as it is now and returns once the file is in place.
  Status save(std::string_view name);
  // The same, with the file written on the store's writer thread; `done` runs there once the file
  // is in place (or the write failed). Saves land in the order they were asked for.
  void saveAsync(std::string_view name, Done done);
  // Replaces the shared state with what the file holds now.
  Status reload(std::string_view name);
  // Waits until every save asked for so far is written (or failed), at most `limit`.
  void flush(std::chrono::milliseconds limit);

  // Every value carries a revision that changes whenever the key is set, deleted or reloaded, so
  // that a page can keep a copy of a large value and ask only whether it is still current.
  struct Revised {
    std::optional<json> value;  // absent: the key is absent, or the caller's copy is current
    uint64_t revision = 0;      // 0 when the key is absent
  };
  Result<Revised> getRevised(std::string_view name, const std::string& key, std::optional<uint64_t> known);
  Result<uint64_t> setRevised(std::string_view name, const std::string& key, json value);
  // Sets a list (or a setting {"value": [...]}) from the one stored at revision `base`: `parts` is
  // a JSON array of {"items": [...]}
  // (new elements) and {"from": i, "to": j} (the stored elements i to j - 1), in order, each run
  // after the one before. Fails with `kStale` when the key no longer holds that revision.
  Result<uint64_t> splice(std::string_view name, const std::string& key, uint64_t base, const json& parts);
  static constexpr const char* kStale = "the stored value has changed";

  // Where a store name lives; refuses names that would leave the folder.
  Result<std::filesystem::path> fileOf(std::string_view name) const;

  // Tests: runs after the new file is complete and before it replaces the old one.
  void setBeforeReplace(std::function<void()> hook) { beforeReplace_ = std::move(hook); }

  // One stored value, never changed once stored (a change stores a new one), with its text as the
  // file holds it, made once on the writer's side and kept for the following saves.
  struct Stored;
  using State = std::vector<std::pair<std::string, std::shared_ptr<const Stored>>>;
  // The file's bytes for a state: the same bytes as the state's JSON object dumped with an indent
  // of two.
  static std::string render(const State& state);

 private:
  struct Pending;
  Result<json> readFile(const std::filesystem::path& file, bool initial);
  Result<State*> state(std::string_view name);
  State toState(json object);
  std::shared_ptr<const Stored> stored(json value);
  // Takes the state's snapshot and its turn among the saves, under the lock; with `queued`, also
  // hands it to the writer thread with that callback.
  Result<std::shared_ptr<Pending>> snapshot(std::string_view name, Done* queued = nullptr);
  Status write(Pending& pending);
  void writerLoop();

  // Runs `op` on the file's shared state under the lock, loading the file on first use.
  template <class Op>
  auto withState(std::string_view name, Op&& op) -> Result<decltype(op(std::declval<State&>()))> {
    using R = decltype(op(std::declval<State&>()));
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
  std::map<std::string, State, std::less<>> files_;
  uint64_t nextRevision_ = 1;

  // Saves take a ticket under `mutex_` when they take their snapshot and write in ticket order.
  std::mutex writeMutex_;
  std::condition_variable turn_;
  uint64_t nextTicket_ = 0;
  uint64_t nowWriting_ = 0;
  std::deque<std::pair<std::shared_ptr<Pending>, Done>> queue_;
  std::thread writer_;
  bool stopping_ = false;
};

}  // namespace sv::services

/*
 * Keeps JSON key-value stores in memory as ordered lists of shared values and puts them on disk by
 * replacing whole files. Reads and changes go through `withState` or `state`, which load a file on
 * first use while `mutex_` is held. A save copies the list of pointers and draws a ticket in
 * `snapshot`; `write` then waits for that ticket, renders the copy and swaps the file, on the
 * caller's thread or in `writerLoop`. Where locks nest, `mutex_` is taken first, and none is held
 * while a file is written, so readers go on during a slow save.
 */
#include "shell/services/store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace sv::services {

namespace fs = std::filesystem;

namespace {

std::string systemError() { return std::strerror(errno); }

// One write may take fewer bytes than offered, so the loop drops what was taken and offers the
// rest: of 10 bytes, a first write of 4 leaves 6 for the second. An interrupted call has written
// nothing and is repeated.
Status writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return error(systemError());
    }
    bytes.remove_prefix(size_t(n));
  }
  return {};
}

// Flushing the folder makes the rename itself last through a power cut, which the file's own fsync
// does not cover. Errors are passed over because the new file is already in place by then.
void syncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

Status writeFileAtomically(const fs::path& file, std::string_view bytes, unsigned mode,
                           const std::function<void()>& beforeReplace) {
  static std::atomic<uint64_t> counter{0};
  const fs::path folder = file.parent_path();
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return error("cannot create the folder " + folder.string() + ": " + ec.message());

  // The temporary file sits in the target's folder because a rename cannot cross file systems.
  // Process id and counter keep the names of concurrent writers apart, and O_EXCL fails rather
  // than reuse a file that is already there.
  fs::path temp = file;
  temp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return error("cannot write " + temp.string() + ": " + systemError());
  Status written = writeAll(fd, bytes);
  // fchmod sets the exact bits, whereas a mode given to open is cut down by the umask. Until here
  // the file belongs to its owner alone.
  if (written && ::fchmod(fd, mode_t(mode)) != 0) written = error(systemError());
  // The bytes must reach the disk before the rename; in the other order a crash could leave the
  // final name on an incomplete file.
  if (written && ::fsync(fd) != 0) written = error(systemError());
  if (::close(fd) != 0 && written) written = error(systemError());
  if (!written) {
    fs::remove(temp, ec);
    return error("cannot write " + temp.string() + ": " + written.error());
  }
  if (beforeReplace) beforeReplace();
  if (::rename(temp.c_str(), file.c_str()) != 0) {
    const std::string why = systemError();
    fs::remove(temp, ec);
    return error("cannot replace " + file.string() + ": " + why);
  }
  syncFolder(folder);
  return {};
}

// Snapshots share these objects, so `value` and `revision` must stay fixed while a save may be
// reading them; the texts are mutable because they are a cache filled during rendering. When
// `items` is not empty, entry i belongs to list element i, and a null entry is a text yet to be
// made.
struct StoreService::Stored {
  explicit Stored(json v, uint64_t r) : value(std::move(v)), revision(r) {}
  json value;
  uint64_t revision;
  // Filled on the writer's side; guarded, since a splice on the main thread carries the element
  // texts of the list it replaces over to the new list.
  mutable std::mutex textMutex;
  mutable std::shared_ptr<const std::string> text;                 // non-empty lists keep no whole text
  mutable std::vector<std::shared_ptr<const std::string>> items;  // lists: one per element, or empty
};

// One save on its way to disk, with its own copy of the pointer list. Each ticket handed out has
// to pass through `write`, or the saves behind it would wait for ever.
struct StoreService::Pending {
  fs::path file;
  State state;
  uint64_t ticket = 0;
};

namespace {

// A value's dump with an indent of two, as it reads nested `depth` levels deep.
std::string nested(const json& value, int depth) {
  std::string text = value.dump(2);
  // The first line gets no padding because the caller has already written what stands before it.
  // At depth 2 the following lines move four spaces to the right.
  const std::string pad(size_t(depth) * 2, ' ');
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (char c : text) {
    out.push_back(c);
    // Line breaks inside strings are escaped, so every raw one is the serialiser's own.
    if (c == '\n') out += pad;
  }
  return out;
}

// The list a value holds: the value itself, or the list of a setting stored as {"value": [...]}.
const json* listIn(const json& v) {
  if (v.is_array()) return &v;
  if (v.is_object() && v.size() == 1) {
    auto it = v.find("value");
    if (it != v.end() && it->is_array()) return &*it;
  }
  return nullptr;
}

// The text of one top-level value; a list is put together from its elements' texts, each made
// once, so a list that gained one element costs one element's serialisation.
std::shared_ptr<const std::string> textOf(const StoreService::Stored& s) {
  const json* list = listIn(s.value);
  // An empty list goes this way too: the serialiser prints it as [] on one line, which the
  // assembly below would break over two.
  if (list == nullptr || list->empty()) {
    std::lock_guard lock(s.textMutex);
    if (!s.text) s.text = std::make_shared<const std::string>(nested(s.value, 1));
    return s.text;
  }
  // Depth 2 is a bare list under its key, with elements indented four spaces; depth 3 is the
  // {"value": [...]} form, where they stand at six and the closing bracket at four.
  const int depth = list == &s.value ? 2 : 3;
  std::vector<std::shared_ptr<const std::string>> items;
  {
    std::lock_guard lock(s.textMutex);
    items = s.items;
  }
  // A value not rendered before has no entries, so this fills the list with null pointers and the
  // loop makes each text.
  items.resize(list->size());
  bool made = false;
  for (size_t i = 0; i < items.size(); ++i)
    if (!items[i]) {
      items[i] = std::make_shared<const std::string>(nested((*list)[i], depth));
      made = true;
    }
  if (made) {
    std::lock_guard lock(s.textMutex);
    s.items = items;
  }
  const std::string pad(size_t(depth) * 2, ' '), close(size_t(depth - 1) * 2, ' ');
  size_t size = 32;
  for (const auto& t : items) size += t->size() + pad.size() + 2;
  auto out = std::make_shared<std::string>();
  out->reserve(size);
  if (depth == 3) *out += "{\n    \"value\": ";
  *out += "[\n";
  for (size_t i = 0; i < items.size(); ++i) {
    *out += pad;
    *out += *items[i];
    *out += i + 1 < items.size() ? ",\n" : "\n";
  }
  *out += close;
  *out += "]";
  if (depth == 3) *out += "\n  }";
  return out;
}

}  // namespace

std::string StoreService::render(const State& state) {
  if (state.empty()) return "{}";
  std::vector<std::shared_ptr<const std::string>> texts;
  texts.reserve(state.size());
  size_t size = 4;
  for (const auto& [key, value] : state) {
    texts.push_back(textOf(*value));
    size += key.size() + texts.back()->size() + 12;
  }
  std::string out;
  out.reserve(size);
  out += "{\n";
  for (size_t i = 0; i < state.size(); ++i) {
    out += "  ";
    out += json(state[i].first).dump();
    out += ": ";
    out += *texts[i];
    out += i + 1 < state.size() ? ",\n" : "\n";
  }
  out += "}";
  return out;
}

StoreService::StoreService(fs::path folder, Clock now, Warn warn)
    : folder_(std::move(folder)), now_(std::move(now)), warn_(std::move(warn)) {
  if (!now_)
    now_ = [] {
      return int64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count());
    };
  if (!warn_) warn_ = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
}

StoreService::~StoreService() {
  {
    // The flag is set under the lock so that the writer cannot test it, miss the change and then
    // go to sleep. The writer leaves its loop only with an empty queue, so the join also waits for
    // queued saves and their callbacks.
    std::lock_guard lock(writeMutex_);
    stopping_ = true;
  }
  turn_.notify_all();
  if (writer_.joinable()) writer_.join();
}

Result<fs::path> StoreService::fileOf(std::string_view name) const {
  // Pages name a store by its file name; nothing they send may point outside the folder.
  const fs::path relative{std::string(name)};
  // Joining an absolute path to `folder_` would discard the folder, so such names are refused.
  // "sub/a.json" passes, "sub/" has no file name, and "../a.json" is caught by the loop.
  bool plain = !name.empty() && relative.is_relative() && relative.has_filename();
  for (const fs::path& part : relative)
    if (part == ".." || part == ".") plain = false;
  if (!plain) return error("invalid store path: " + std::string(name));
  return folder_ / relative;
}

Result<json> StoreService::readFile(const fs::path& file, bool initial) {
  std::error_code ec;
  if (!fs::exists(file, ec)) return json::object();
  std::ifstream in(file, std::ios::binary);
  if (!in) return error("cannot read " + file.string() + ": " + systemError());
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return error("cannot read " + file.string());
  json parsed = json::parse(bytes.str(), nullptr, false);
  if (!parsed.is_discarded() && parsed.is_object()) return parsed;

  // A file that does not parse is kept aside, bytes untouched, and the store starts empty, so
  // the next save cannot overwrite what may still be recovered by hand.
  fs::path aside = file;
  aside += ".corrupt-" + std::to_string(now_());
  fs::rename(file, aside, ec);
  if (ec)
    return error("the store file " + file.string() +
                 " does not parse and cannot be moved aside: " + ec.message());
  warn_("The store file " + file.string() + " does not parse; it was moved to " + aside.string() +
        (initial ? " and the store starts empty" : " and the store keeps its current values"));
  return initial ? Result<json>(json::object()) : Result<json>(error(""));
}

// The caller holds `mutex_`, which guards the counter. One sequence serves all files and keys, so
// a key that is deleted and set again does not return to an earlier number, and 0 stays free to
// mean an absent key.
std::shared_ptr<const StoreService::Stored> StoreService::stored(json value) {
  return std::make_shared<const Stored>(std::move(value), nextRevision_++);
}

StoreService::State StoreService::toState(json object) {
  State out;
  out.reserve(object.size());
  for (auto& [key, value] : object.items()) out.emplace_back(key, stored(std::move(value)));
  return out;
}

namespace {

using State = StoreService::State;

State::iterator find(State& s, const std::string& key) {
  return std::find_if(s.begin(), s.end(), [&](const auto& item) { return item.first == key; });
}

}  // namespace

// The caller must hold `mutex_`; taking it here again would deadlock. The pointer leads into
// `files_` and is good while the lock is held. A failed load adds no entry, so the next call tries
// the file again.
Result<StoreService::State*> StoreService::state(std::string_view name) {
  auto it = files_.find(name);
  if (it != files_.end()) return &it->second;
  auto file = fileOf(name);
  if (!file) return Error{file.error()};
  auto data = readFile(*file, true);
  if (!data) return Error{data.error()};
  return &files_.emplace(std::string(name), toState(std::move(*data))).first->second;
}

Status StoreService::load(std::string_view name) {
  return withState(name, [](State&) {});
}

bool StoreService::loaded(std::string_view name) {
  std::lock_guard lock(mutex_);
  return files_.find(name) != files_.end();
}

Result<std::optional<json>> StoreService::get(std::string_view name, const std::string& key) {
  auto r = getRevised(name, key, std::nullopt);
  if (!r) return Error{r.error()};
  return std::move(r->value);
}

Result<StoreService::Revised> StoreService::getRevised(std::string_view name, const std::string& key,
                                                         std::optional<uint64_t> known) {
  return withState(name, [&](State& s) {
    Revised out;
    auto it = find(s, key);
    if (it == s.end()) return out;
    out.revision = it->second->revision;
    // A caller that is up to date is spared the copy: known 7 against stored 7 answers revision 7
    // without a value, while 6 or none brings the value too.
    if (known != out.revision) out.value = it->second->value;
    return out;
  });
}

Status StoreService::set(std::string_view name, const std::string& key, json value) {
  auto r = setRevised(name, key, std::move(value));
  return r ? Status() : Status(Error{r.error()});
}

Result<uint64_t> StoreService::setRevised(std::string_view name, const std::string& key, json value) {
  return withState(name, [&](State& s) {
    // A new object takes the old one's place even when the values are equal, so each set gives a
    // new revision, and a snapshot still holding the old object is untouched.
    auto next = stored(std::move(value));
    const uint64_t revision = next->revision;
    auto it = find(s, key);
    if (it == s.end())
      s.emplace_back(key, std::move(next));
    else
      it->second = std::move(next);  // a key keeps its place in the file
    return revision;
  });
}

// Builds the new list from runs of the old one and new elements, taking finished texts along. From
// [A, B, C, D], the parts 0 to 2, items [X] and 3 to 4 give [A, B, X, D]; if the old list had its
// texts, the next save serialises X alone.
Result<uint64_t> StoreService::splice(std::string_view name, const std::string& key, uint64_t base,
                                      const json& parts) {
  std::lock_guard lock(mutex_);
  auto s = state(name);
  if (!s) return Error{s.error()};
  auto it = find(**s, key);
  if (it == (*s)->end() || it->second->revision != base || !listIn(it->second->value)) return error(kStale);
  const Stored& old = *it->second;
  const bool wrapped = !old.value.is_array();
  const size_t n = listIn(old.value)->size();
  if (!parts.is_array()) return error("the parts of a splice are not a list");

  // Check every part before anything moves.
  size_t total = 0, after = 0;
  for (const json& part : parts) {
    if (!part.is_object()) return error("a part of a splice is not an object");
    if (auto items = part.find("items"); items != part.end() && items->is_array()) {
      total += items->size();
      continue;
    }
    auto from = part.find("from"), to = part.find("to");
    if (from == part.end() || to == part.end() || !from->is_number_unsigned() || !to->is_number_unsigned())
      return error("a part of a splice is neither items nor a run");
    const auto a = from->get<uint64_t>(), b = to->get<uint64_t>();
    // `after` is the end of the last run. Starting no earlier keeps an element from being taken
    // twice, which matters because its first use may move it out of the old list. An empty run,
    // with both ends equal, is accepted.
    if (a < after || b < a || b > n) return error("the runs of a splice are out of order or out of range");
    after = size_t(b);
    total += size_t(b - a);
  }

  std::vector<std::shared_ptr<const std::string>> oldItems;
  {
    std::lock_guard textLock(old.textMutex);
    oldItems = old.items;
  }
  oldItems.resize(n);
  // Nobody else holds the old list (no save is writing it): its elements move instead of copying.
  const bool sole = it->second.use_count() == 1;
  json& source = const_cast<json&>(*listIn(old.value));
  json list = json::array();
  list.get_ref<json::array_t&>().reserve(total);
  std::vector<std::shared_ptr<const std::string>> items;
  items.reserve(total);
  for (const json& part : parts) {
    if (auto elements = part.find("items"); elements != part.end() && elements->is_array()) {
      for (const json& e : *elements) {
        list.push_back(e);
        items.emplace_back();
      }
      continue;
    }
    const auto a = part["from"].get<size_t>(), b = part["to"].get<size_t>();
    for (size_t i = a; i < b; ++i) {
      list.push_back(sole ? std::move(source[i]) : source[i]);
      items.push_back(oldItems[i]);
    }
  }
  // The new value keeps the old one's shape, bare or wrapped. The carried texts depend on this, as
  // their inner lines are already indented for that depth.
  auto next = std::make_shared<Stored>(wrapped ? json{{"value", std::move(list)}} : std::move(list), nextRevision_++);
  next->items = std::move(items);
  const uint64_t revision = next->revision;
  it->second = std::move(next);
  return revision;
}

Result<bool> StoreService::erase(std::string_view name, const std::string& key) {
  return withState(name, [&](State& s) {
    auto it = find(s, key);
    if (it == s.end()) return false;
    s.erase(it);
    return true;
  });
}

Result<bool> StoreService::has(std::string_view name, const std::string& key) {
  return withState(name, [&](State& s) { return find(s, key) != s.end(); });
}

Result<std::vector<std::string>> StoreService::keys(std::string_view name) {
  return withState(name, [](State& s) {
    std::vector<std::string> out;
    for (const auto& item : s) out.push_back(item.first);
    return out;
  });
}

Result<json> StoreService::values(std::string_view name) {
  return withState(name, [](State& s) {
    json out = json::array();
    for (const auto& item : s) out.push_back(item.second->value);
    return out;
  });
}

Result<json> StoreService::entries(std::string_view name) {
  return withState(name, [](State& s) {
    json out = json::array();
    for (const auto& item : s) out.push_back(json::array({item.first, item.second->value}));
    return out;
  });
}

Result<size_t> StoreService::length(std::string_view name) {
  return withState(name, [](State& s) { return s.size(); });
}

Status StoreService::clear(std::string_view name) {
  // The entry in `files_` stays, now empty, so the next access does not load the old file again;
  // the disk changes with the next save.
  return withState(name, [](State& s) { s.clear(); });
}

Result<std::shared_ptr<StoreService::Pending>> StoreService::snapshot(std::string_view name, Done* queued) {
  std::lock_guard lock(mutex_);
  auto s = state(name);
  if (!s) return Error{s.error()};
  auto file = fileOf(name);
  if (!file) return Error{file.error()};
  auto pending = std::make_shared<Pending>();
  pending->file = std::move(*file);
  pending->state = **s;  // shared values: a later change stores new ones and leaves these alone
  // Both locks are held while the ticket is drawn, so tickets follow the order of the snapshots
  // and an older state cannot land after a newer one.
  std::lock_guard writeLock(writeMutex_);
  pending->ticket = nextTicket_++;
  // Queued with its ticket in one step, so the writer never waits for a turn that sits behind it.
  if (queued != nullptr) {
    // The callback is moved away only here, after the error returns, so `saveAsync` can still call
    // it when the snapshot fails.
    queue_.emplace_back(pending, std::move(*queued));
    if (!writer_.joinable()) writer_ = std::thread([this] { writerLoop(); });
    turn_.notify_all();
  }
  return pending;
}

Status StoreService::write(Pending& pending) {
  std::unique_lock lock(writeMutex_);
  turn_.wait(lock, [&] { return nowWriting_ == pending.ticket; });
  lock.unlock();
  Status written;
  // Rendering can throw, for instance on a string that is not valid UTF-8. Letting that escape
  // would skip the counter below and block later saves.
  try {
    written = writeFileAtomically(pending.file, render(pending.state), 0644, beforeReplace_);
  } catch (const std::exception& e) {
    written = error("cannot write " + pending.file.string() + ": " + e.what());
  }
  pending.state.clear();  // the values go before the next saves look at who holds them
  lock.lock();
  ++nowWriting_;
  lock.unlock();
  turn_.notify_all();
  return written;
}

Status StoreService::save(std::string_view name) {
  auto pending = snapshot(name);
  if (!pending) return Error{pending.error()};
  return write(**pending);
}

void StoreService::saveAsync(std::string_view name, Done done) {
  auto pending = snapshot(name, &done);
  // In this case the callback runs on the caller's thread, before `saveAsync` returns.
  if (!pending) done(Error{pending.error()});
}

void StoreService::flush(std::chrono::milliseconds limit) {
  std::unique_lock lock(writeMutex_);
  // `nextTicket_` is read anew at each wake-up, so saves asked for meanwhile extend the wait. The
  // counter moves before `done` is called, so a callback may still be outstanding when this
  // returns.
  turn_.wait_for(lock, limit, [&] { return nowWriting_ == nextTicket_; });
}

void StoreService::writerLoop() {
  std::unique_lock lock(writeMutex_);
  for (;;) {
    turn_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, with every save written
    auto [pending, done] = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    Status written = write(*pending);
    pending.reset();
    done(std::move(written));
    lock.lock();
  }
}

Status StoreService::reload(std::string_view name) {
  std::lock_guard lock(mutex_);
  auto file = fileOf(name);
  if (!file) return Error{file.error()};
  auto data = readFile(*file, false);
  // A file that no longer parses was moved aside; the values in memory stay.
  if (!data) return data.error().empty() ? Status() : Status(Error{data.error()});
  // Unsaved changes are dropped, and each value gets a fresh revision even if it is unchanged, so
  // copies held by pages count as outdated.
  files_[std::string(name)] = toState(std::move(*data));
  return {};
}

}  // namespace sv::services

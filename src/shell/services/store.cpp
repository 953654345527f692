#include "shell/services/store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

  fs::path temp = file;
  temp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return error("cannot write " + temp.string() + ": " + systemError());
  Status written = writeAll(fd, bytes);
  if (written && ::fchmod(fd, mode_t(mode)) != 0) written = error(systemError());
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

Result<fs::path> StoreService::fileOf(std::string_view name) const {
  // Pages name a store by its file name; nothing they send may point outside the folder.
  const fs::path relative{std::string(name)};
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

Result<json*> StoreService::state(std::string_view name) {
  auto it = files_.find(name);
  if (it != files_.end()) return &it->second;
  auto file = fileOf(name);
  if (!file) return Error{file.error()};
  auto data = readFile(*file, true);
  if (!data) return Error{data.error()};
  return &files_.emplace(std::string(name), std::move(*data)).first->second;
}

Status StoreService::load(std::string_view name) {
  return withState(name, [](json&) {});
}

bool StoreService::loaded(std::string_view name) {
  std::lock_guard lock(mutex_);
  return files_.find(name) != files_.end();
}

Result<std::optional<json>> StoreService::get(std::string_view name, const std::string& key) {
  return withState(name, [&](json& s) {
    auto it = s.find(key);
    return it == s.end() ? std::optional<json>() : std::optional<json>(*it);
  });
}

Status StoreService::set(std::string_view name, const std::string& key, json value) {
  return withState(name, [&](json& s) { s[key] = std::move(value); });
}

Result<bool> StoreService::erase(std::string_view name, const std::string& key) {
  return withState(name, [&](json& s) { return s.erase(key) > 0; });
}

Result<bool> StoreService::has(std::string_view name, const std::string& key) {
  return withState(name, [&](json& s) { return s.contains(key); });
}

Result<std::vector<std::string>> StoreService::keys(std::string_view name) {
  return withState(name, [](json& s) {
    std::vector<std::string> out;
    for (const auto& item : s.items()) out.push_back(item.key());
    return out;
  });
}

Result<json> StoreService::values(std::string_view name) {
  return withState(name, [](json& s) {
    json out = json::array();
    for (const auto& item : s.items()) out.push_back(item.value());
    return out;
  });
}

Result<json> StoreService::entries(std::string_view name) {
  return withState(name, [](json& s) {
    json out = json::array();
    for (const auto& item : s.items()) out.push_back(json::array({item.key(), item.value()}));
    return out;
  });
}

Result<size_t> StoreService::length(std::string_view name) {
  return withState(name, [](json& s) { return s.size(); });
}

Status StoreService::clear(std::string_view name) {
  return withState(name, [](json& s) { s = json::object(); });
}

Status StoreService::save(std::string_view name) {
  std::lock_guard lock(mutex_);
  auto s = state(name);
  if (!s) return Error{s.error()};
  auto file = fileOf(name);
  if (!file) return Error{file.error()};
  return writeFileAtomically(*file, (*s)->dump(2), 0644, beforeReplace_);
}

Status StoreService::reload(std::string_view name) {
  std::lock_guard lock(mutex_);
  auto file = fileOf(name);
  if (!file) return Error{file.error()};
  auto data = readFile(*file, false);
  // A file that no longer parses was moved aside; the values in memory stay.
  if (!data) return data.error().empty() ? Status() : Status(Error{data.error()});
  files_[std::string(name)] = std::move(*data);
  return {};
}

}  // namespace sv::services

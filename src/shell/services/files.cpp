/*
 * Performs the pages' file operations with plain system calls. Each method first passes the page's
 * path to the scope, returns a refusal unchanged, and from then on uses only the resolved path it
 * got back. No file stays open between calls, and failures come back as text built from the
 * system's error number.
 */
#include "shell/services/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace sv::services {

namespace fs = std::filesystem;

namespace {

// Takes the error number as an argument, so callers can save it before cleanup changes errno.
std::string failed(const char* what, const fs::path& path, int err) {
  return std::string("failed to ") + what + " " + path.string() + ": " + std::strerror(err);
}

}  // namespace

Status FileService::write(std::string_view path, std::string_view bytes, bool append) {
  auto file = scope_.resolve(path);
  if (!file) return Error{file.error()};
  // O_NOFOLLOW: the scope followed every link already; one made since then is not followed.
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (append ? O_APPEND : O_TRUNC);
  // The mode applies only when the file is created, and the process's umask narrows it further.
  const int fd = ::open(file->c_str(), flags, 0644);
  if (fd < 0) return error(failed("write", *file, errno));
  // One write may take fewer bytes than offered: if 65536 of 100000 are taken, the next round
  // offers the other 34464.
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      // Saved first because close() may overwrite errno.
      const int err = errno;
      ::close(fd);
      return error(failed("write", *file, err));
    }
    bytes.remove_prefix(size_t(n));
  }
  // Some file systems report a failed write only at close, so its result counts as well.
  if (::close(fd) != 0) return error(failed("write", *file, errno));
  return {};
}

Result<std::string> FileService::read(std::string_view path) {
  auto file = scope_.resolve(path);
  if (!file) return Error{file.error()};
  const int fd = ::open(file->c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return error(failed("read", *file, errno));
  std::string out;
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // Reading runs until the end of the file and does not depend on a size asked for beforehand.
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      return error(failed("read", *file, err));
    }
    out.append(buffer, size_t(n));
  }
  ::close(fd);
  return out;
}

Status FileService::remove(std::string_view path) {
  auto file = scope_.resolve(path);
  if (!file) return Error{file.error()};
  // Plain equality is enough: resolve() returns a path with links followed and trailing separators
  // cut, so "$APPLOCALDATA/" compares equal too.
  if (*file == scope_.localData())
    return error("the application's local data folder itself cannot be removed");
  if (::remove(file->c_str()) != 0) return error(failed("remove", *file, errno));
  return {};
}

Result<bool> FileService::exists(std::string_view path) {
  auto file = scope_.resolve(path);
  if (!file) return Error{file.error()};
  std::error_code ec;
  // A failed lookup gives false instead of an exception; a path outside the scope is an error, not
  // false.
  return fs::exists(*file, ec);
}

Status FileService::mkdir(std::string_view path, bool recursive) {
  auto folder = scope_.resolve(path);
  if (!folder) return Error{folder.error()};
  std::error_code ec;
  if (recursive) {
    // An existing folder is a success here, while the plain mkdir below fails on it and on a
    // missing parent.
    fs::create_directories(*folder, ec);
    if (ec) return error(failed("create the folder", *folder, ec.value()));
    return {};
  }
  if (::mkdir(folder->c_str(), 0755) != 0) return error(failed("create the folder", *folder, errno));
  return {};
}

}  // namespace sv::services

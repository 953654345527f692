#pragma once
// File access for the pages, only within the file scope (the application's local data folder).

#include <string>
#include <string_view>

#include "common/result.h"
#include "shell/services/scope.h"

namespace sv::services {

class FileService {
 public:
  explicit FileService(FileScope scope) : scope_(std::move(scope)) {}

  // Creates or replaces the file; with append the bytes go to its end (made when missing).
  Status write(std::string_view path, std::string_view bytes, bool append);
  Result<std::string> read(std::string_view path);
  // A file, or an empty folder.
  Status remove(std::string_view path);
  Result<bool> exists(std::string_view path);
  Status mkdir(std::string_view path, bool recursive);

  const FileScope& scope() const { return scope_; }

 private:
  FileScope scope_;
};

}  // namespace sv::services

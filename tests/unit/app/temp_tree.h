/*
 * Creates an empty folder under the system's temporary directory on construction and deletes it on
 * destruction, with the process id in its name to keep parallel runs apart.
 */
#pragma once
// A private folder for one test, named after it and removed afterwards.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace sv::testing {

class TempTree {
 public:
  // Needs a running test, because the folder name is taken from it.
  explicit TempTree(const char* prefix) {
    root = std::filesystem::temp_directory_path() /
           (std::string(prefix) + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears leftovers of an earlier run that had the same process id.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
  }
  ~TempTree() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  static void write(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
  }

  std::filesystem::path root;
};

}  // namespace sv::testing

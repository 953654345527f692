// File operations in a real temporary local data folder.
#include "shell/services/files.h"

#include <gtest/gtest.h>

#include "config/permission_grants.h"
#include "temp_folder.h"

namespace sv::services {
namespace {

namespace fs = std::filesystem;
using testing::readAll;
using testing::TempFolder;

// The temp folder is declared first and so destroyed last, after the service that works in it. The
// service is optional because it can only be built once the scope has been created.
class FileServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto scope = FileScope::create(temp / "local", config::permissionGrants().fsAllow);
    // A fatal failure in SetUp keeps the test body from running, so the tests may use `files`
    // without checking it.
    ASSERT_TRUE(scope) << scope.error();
    files.emplace(std::move(*scope));
    // canonical() requires an existing folder and resolves links, so root has the form in which
    // error messages name the files.
    root = fs::canonical(temp / "local");
  }
  TempFolder temp;
  fs::path root;
  std::optional<FileService> files;
};

TEST_F(FileServiceTest, ARecordingIsWrittenReadBackAndRemoved) {
  // The length is given because the fifth byte is zero: 5 bytes and the 6 of "binary" make 11,
  // while a plain C string would end after 4.
  const std::string bytes("\x1a\x45\xdf\xa3\0binary", 11);
  ASSERT_TRUE(files->write("audio-1700000000000.webm", bytes, false));
  EXPECT_EQ(readAll(root / "audio-1700000000000.webm"), bytes);
  auto read = files->read("audio-1700000000000.webm");
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(*read, bytes);
  EXPECT_TRUE(*files->exists("audio-1700000000000.webm"));
  ASSERT_TRUE(files->remove("audio-1700000000000.webm"));
  EXPECT_FALSE(*files->exists("audio-1700000000000.webm"));
  EXPECT_FALSE(fs::exists(root / "audio-1700000000000.webm"));
}

TEST_F(FileServiceTest, AppendsGoToTheEndInCallOrderAndCreateAMissingFile) {
  ASSERT_TRUE(files->write("log.bin", "one,", true));
  ASSERT_TRUE(files->write("log.bin", "two,", true));
  ASSERT_TRUE(files->write("log.bin", "three", true));
  EXPECT_EQ(*files->read("log.bin"), "one,two,three");
  // Without the append flag the 13 characters written so far are replaced as a whole, not
  // overwritten from the start.
  ASSERT_TRUE(files->write("log.bin", "new", false));
  EXPECT_EQ(*files->read("log.bin"), "new");
}

TEST_F(FileServiceTest, TheFolderItselfCanBeAskedAboutButNotRemoved) {
  EXPECT_TRUE(*files->exists("$APPLOCALDATA"));
  EXPECT_FALSE(files->remove("$APPLOCALDATA"));
  EXPECT_TRUE(fs::is_directory(root));
}

TEST_F(FileServiceTest, FoldersAreMadeFlatOrDeep) {
  ASSERT_TRUE(files->mkdir("one", false));
  // "two" does not exist yet, and the flat form creates only the last folder of a path.
  EXPECT_FALSE(files->mkdir("two/three", false));
  ASSERT_TRUE(files->mkdir("two/three/four", true));
  ASSERT_TRUE(files->write("two/three/four/x.webm", "x", false));
  EXPECT_EQ(readAll(root / "two/three/four/x.webm"), "x");
}

TEST_F(FileServiceTest, FailuresNameTheFile) {
  auto missing = files->read("nothing-here");
  ASSERT_FALSE(missing);
  // The message must hold the full path below root, not just the name that was passed in.
  EXPECT_NE(missing.error().find((root / "nothing-here").string()), std::string::npos) << missing.error();
  EXPECT_FALSE(files->remove("nothing-here"));
}

TEST_F(FileServiceTest, EveryOperationOutsideTheFolderIsRefusedAndTouchesNothing) {
  testing::writeAll(temp / "outside.txt", "keep");
  const std::string outside = (temp / "outside.txt").string();
  // The refusal repeats the path exactly as the caller gave it.
  EXPECT_EQ(files->read(outside).error(), "forbidden path: " + outside);
  EXPECT_EQ(files->write(outside, "x", false).error(), "forbidden path: " + outside);
  EXPECT_EQ(files->remove(outside).error(), "forbidden path: " + outside);
  EXPECT_EQ(files->exists(outside).error(), "forbidden path: " + outside);
  EXPECT_EQ(files->mkdir((temp / "made").string(), true).error(),
            "forbidden path: " + (temp / "made").string());
  // The disk is checked after the refusals, since an operation could report an error and still
  // have changed something.
  EXPECT_EQ(readAll(temp / "outside.txt"), "keep");
  EXPECT_FALSE(fs::exists(temp / "made"));
}

}  // namespace
}  // namespace sv::services

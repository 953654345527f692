// The Windows clipboard with other programs' content: an older image format, files, and a
// clipboard that another program holds open for a moment or for too long.
#include <gtest/gtest.h>

#include <future>

#include "win32_fixture.h"  // windows.h first

#include <shlobj.h>

#include "insertion/insertion.h"

namespace sv::win32::test {
namespace {

using Win32ClipboardOfOthers = Win32Test;

// Puts one format on the clipboard as another program would, with `owner` as its owner.
void putRaw(HWND owner, UINT format, const std::vector<uint8_t>& bytes) {
  ASSERT_TRUE(OpenClipboard(owner));
  EmptyClipboard();
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  std::memcpy(GlobalLock(memory), bytes.data(), bytes.size());
  GlobalUnlock(memory);
  EXPECT_NE(SetClipboardData(format, memory), nullptr);
  CloseClipboard();
}

std::vector<uint8_t> dib24(std::vector<uint8_t> bottomUpRows, int32_t width, int32_t height) {
  BITMAPINFOHEADER h{};
  h.biSize = sizeof h;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = 24;
  h.biCompression = BI_RGB;
  std::vector<uint8_t> out(reinterpret_cast<uint8_t*>(&h), reinterpret_cast<uint8_t*>(&h) + sizeof h);
  out.insert(out.end(), bottomUpRows.begin(), bottomUpRows.end());
  return out;
}

TEST_F(Win32ClipboardOfOthers, OlderImageFormatOfAnotherProgramIsReadAndComesBackAfterPaste) {
  TextWindow owner({.title = "owner"});
  // 2 x 1, blue then (30, 20, 10) as blue-green-red, padded to 8 bytes.
  putRaw(owner.hwnd(), CF_DIB, dib24({255, 0, 0, 10, 20, 30, 0, 0}, 2, 1));
  const platform::ClipboardImage expected{2, 1, {0, 0, 255, 255, 30, 20, 10, 255}};
  Result<platform::ClipboardImage> image = clipboard->readImage();
  ASSERT_TRUE(image.ok()) << image.error();
  EXPECT_EQ(*image, expected);

  TextWindow target;
  ASSERT_TRUE(inFront(target));
  ASSERT_EQ(*insertion::type_text(app, "x", false, std::string("paste"), std::nullopt, target.handle()), "paste");
  EXPECT_EQ(target.waitForText("x"), "x");
  EXPECT_EQ(*clipboard->readImage(), expected);
}

TEST_F(Win32ClipboardOfOthers, FilesAreNotKeptByAPaste) {
  TextWindow owner({.title = "owner"});
  // A list of files (CF_HDROP): a DROPFILES header and one double-terminated wide path.
  DROPFILES drop{};
  drop.pFiles = sizeof drop;
  drop.fWide = TRUE;
  std::vector<uint8_t> bytes(reinterpret_cast<uint8_t*>(&drop), reinterpret_cast<uint8_t*>(&drop) + sizeof drop);
  const wchar_t path[] = L"C:\\notes.txt\0";
  bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(path), reinterpret_cast<const uint8_t*>(path) + sizeof path);
  putRaw(owner.hwnd(), CF_HDROP, bytes);
  ASSERT_TRUE(IsClipboardFormatAvailable(CF_HDROP));

  TextWindow target;
  ASSERT_TRUE(inFront(target));
  ASSERT_EQ(*insertion::type_text(app, "y", false, std::string("paste"), std::nullopt, target.handle()), "paste");
  EXPECT_EQ(target.waitForText("y"), "y");
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_HDROP));
  EXPECT_FALSE(clipboard->readText().ok());
  EXPECT_FALSE(clipboard->readImage().ok());
}

// Holds the clipboard open on a thread of its own for the given time, as a clipboard manager
// reading it would.
class Holder {
 public:
  explicit Holder(std::chrono::milliseconds time) {
    thread_ = std::thread([this, time] {
      opened_ = OpenClipboard(nullptr) != FALSE;
      open_.set_value();
      std::this_thread::sleep_for(time);
      if (opened_) CloseClipboard();
    });
    open_.get_future().wait();
  }
  ~Holder() { thread_.join(); }
  bool opened() const { return opened_; }

 private:
  std::promise<void> open_;
  bool opened_ = false;
  std::thread thread_;
};

TEST_F(Win32ClipboardOfOthers, ClipboardHeldOpenForAMomentIsWaitedFor) {
  ASSERT_TRUE(clipboard->writeText("kept").ok());
  Holder holder(150ms);
  ASSERT_TRUE(holder.opened());
  Result<std::string> read = clipboard->readText();
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(*read, "kept");
}

TEST_F(Win32ClipboardOfOthers, ClipboardHeldOpenTooLongIsAnError) {
  Result<std::string> read = error("not read");
  {
    Holder holder(2s);
    ASSERT_TRUE(holder.opened());
    read = clipboard->readText();
  }
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error().rfind("The clipboard is in use by another program: ", 0), 0u) << read.error();
}

}  // namespace
}  // namespace sv::win32::test

// type_text end to end on a real X server: a test window receives typed and pasted text, the
// clipboard gets its earlier content back, targets are restored or left to the clipboard.
#include <gtest/gtest.h>

#include "insertion/insertion.h"
#include "platform/x11/png_codec.h"
#include "png_samples.h"
#include "x11_insertion_fixture.h"

#include <X11/XKBlib.h>  // after the program headers: Xlib's Status macro
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace sv::x11::test {
namespace {

std::string repeat(const std::string& unit, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += unit;
  return out;
}

// Letters of scripts the US layout lacks: Greek and Cyrillic, 200 in all. More distinct
// letters than spare keys, so keys are bound anew while typing.
std::string foreignText() {
  std::string out;
  const char* letters[] = {"α", "β", "γ", "δ", "ж", "щ", "ы", "я", "λ", "π", "Ж", "Ω",
                           "ё", "ф", "ψ", "ß", "ε", "ζ", "η", "θ", "б", "г", "д", "ю"};
  for (int i = 0; i < 200; ++i) out += letters[(i * 7) % 24];
  return out;
}

std::vector<KeySym> keyboardMapping() {
  ::Display* dpy = XOpenDisplay(nullptr);
  int minCode = 0, maxCode = 0, per = 0;
  XDisplayKeycodes(dpy, &minCode, &maxCode);
  KeySym* map = XGetKeyboardMapping(dpy, KeyCode(minCode), maxCode - minCode + 1, &per);
  std::vector<KeySym> out;
  // Only the first two levels: those are what the spare keys change.
  for (int code = minCode; code <= maxCode; ++code) {
    for (int i = 0; i < std::min(per, 2); ++i) out.push_back(map[(code - minCode) * per + i]);
  }
  XFree(map);
  XCloseDisplay(dpy);
  return out;
}

class X11TypeText : public X11InsertionTest {
 protected:
  // A forced paste of one word into a new window in front.
  void pasteAWord() {
    TextWindow target;
    ASSERT_TRUE(inFront(target));
    ASSERT_EQ(*insertion::type_text(app, "pasted", false, std::string("paste"), std::nullopt,
                                    static_cast<int64_t>(target.id())),
              "paste");
    EXPECT_EQ(target.waitForText(6), "pasted");
  }
};

struct TypedCase {
  std::string name;
  std::string text;
  bool soft;
  bool enter;
  std::string received;
};

class X11Typed : public X11InsertionTest, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(X11Typed, WindowReceivesExactly) {
  const TypedCase& c = GetParam();
  const std::vector<KeySym> before = keyboardMapping();
  TextWindow target;
  ASSERT_TRUE(inFront(target));
  Result<std::string> answer = insertion::type_text(app, c.text, c.enter, std::string("type"), c.soft,
                                                    static_cast<int64_t>(target.id()));
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(*answer, "type");
  EXPECT_EQ(target.waitForText(c.received.size()), c.received);
  // Spare keys are given back once the simulator ended.
  EXPECT_EQ(keyboardMapping(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, X11Typed,
    ::testing::Values(TypedCase{"AsciiAndShift", "Hello, World! ~{}", false, false, "Hello, World! ~{}"},
                      TypedCase{"UmlautEuroEmoji", "ä€😀", false, false, "ä€😀"},
                      TypedCase{"TabsAndLineBreaks", "a\tb\r\nc\n\n", false, true, "a\tb\nc\n"},
                      TypedCase{"SoftBreaks", "one\ntwo", true, false, "one\vtwo"},
                      TypedCase{"TwoHundredForeignLetters", foreignText(), false, false, foreignText()}),
    [](const auto& info) { return info.param.name; });

TEST_F(X11TypeText, TypesThroughTheKeyboardGroupInUse) {
  GermanSecondGroup layout;
  ASSERT_TRUE(layout.ok);
  TextWindow target;
  ASSERT_TRUE(inFront(target));
  Result<std::string> answer =
      insertion::type_text(app, "zyäZY", false, std::string("type"), std::nullopt, static_cast<int64_t>(target.id()));
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(target.waitForText(6), "zyäZY");
}

TEST_F(X11TypeText, PastedTextArrivesAndClipboardComesBack) {
  ASSERT_TRUE(clipboard->writeText("earlier content").ok());
  TextWindow target;
  ASSERT_TRUE(inFront(target));
  const std::string text = repeat("0123456789", 28) + "x";  // 281 characters: pasted
  Result<std::string> answer =
      insertion::type_text(app, text, false, std::nullopt, std::nullopt, static_cast<int64_t>(target.id()));
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(*answer, "paste");
  EXPECT_EQ(target.waitForText(text.size()), text);
  EXPECT_EQ(target.pastes(), 1);
  Result<std::string> after = clipboard->readText();
  ASSERT_TRUE(after.ok()) << after.error();
  EXPECT_EQ(*after, "earlier content");
}

TEST_F(X11TypeText, ClipboardImageComesBackAfterPaste) {
  platform::ClipboardImage image{3, 2, {}};
  for (int i = 0; i < 3 * 2 * 4; ++i) image.rgba.push_back(uint8_t(i * 11));
  ASSERT_TRUE(clipboard->writeImage(image).ok());
  pasteAWord();
  Result<platform::ClipboardImage> after = clipboard->readImage();
  ASSERT_TRUE(after.ok()) << after.error();
  EXPECT_EQ(*after, image);
  EXPECT_FALSE(clipboard->readText().ok());
}

// Runs a shell command and answers its standard output.
std::string output(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

TEST_F(X11TypeText, PngOfAnotherProgramComesBackAfterPaste) {
  // xclip offers a PNG of another encoder (24x24 RGB, dynamic Huffman codes) as image/png only.
  char file[] = "/tmp/sv-clip-XXXXXX";
  const int fd = mkstemp(file);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, kRgbDynamic.data(), kRgbDynamic.size()), ssize_t(kRgbDynamic.size()));
  close(fd);
  ASSERT_EQ(std::system(("xclip -selection clipboard -t image/png -i " + std::string(file)).c_str()), 0);
  ASSERT_TRUE(eventually([&] { return clipboard->readImage().ok(); }));
  pasteAWord();
  std::remove(file);

  // Another program reads the image back as PNG, with the same pixels.
  const std::string back = output("xclip -selection clipboard -t image/png -o");
  Result<platform::ClipboardImage> image = decodePng(std::vector<uint8_t>(back.begin(), back.end()));
  ASSERT_TRUE(image.ok()) << image.error();
  ASSERT_EQ(image->width, 24u);
  ASSERT_EQ(image->height, 24u);
  for (uint32_t y = 0; y < 24; ++y) {
    for (uint32_t x = 0; x < 24; ++x) {
      const uint8_t* px = &image->rgba[(y * 24 + x) * 4];
      EXPECT_EQ(std::vector<uint8_t>(px, px + 4),
                (std::vector<uint8_t>{uint8_t((x * 7 + y) % 256), uint8_t((x * y) % 256), uint8_t(((x ^ y) * 9) % 256),
                                      255}))
          << x << "," << y;
    }
  }
  EXPECT_FALSE(clipboard->readText().ok());
}

TEST_F(X11TypeText, MinimisedTargetIsRestoredAndReceivesText) {
  TextWindow target;
  ASSERT_TRUE(inFront(target));
  target.iconify();
  ASSERT_TRUE(eventually([&] { return windows->isMinimized(static_cast<platform::WindowHandle>(target.id())); }));
  TextWindow other({.title = "other", .x = 600});
  ASSERT_TRUE(inFront(other));
  ASSERT_EQ(*insertion::type_text(app, "back", false, std::nullopt, std::nullopt, static_cast<int64_t>(target.id())),
            "type");
  EXPECT_EQ(target.waitForText(4), "back");
  EXPECT_EQ(other.text(), "");
  EXPECT_FALSE(windows->isMinimized(static_cast<platform::WindowHandle>(target.id())));
}

TEST_F(X11TypeText, WindowBehindIsBroughtToFront) {
  TextWindow target;
  ASSERT_TRUE(inFront(target));
  TextWindow other({.title = "other", .x = 600});
  ASSERT_TRUE(inFront(other));
  ASSERT_EQ(*insertion::type_text(app, "here", true, std::nullopt, std::nullopt, static_cast<int64_t>(target.id())),
            "type");
  EXPECT_EQ(target.waitForText(5), "here\n");
  EXPECT_EQ(other.text(), "");
}

TEST_F(X11TypeText, ClosedTargetLeavesTextOnClipboard) {
  // The other window first: a closed connection's ids are handed to the next one.
  TextWindow other;
  ASSERT_TRUE(inFront(other));
  unsigned long gone = 0;
  {
    TextWindow target({.x = 600});
    gone = target.id();
  }
  ASSERT_FALSE(windows->isWindow(static_cast<platform::WindowHandle>(gone)));
  ASSERT_EQ(*insertion::type_text(app, "a\nb\n", true, std::nullopt, std::nullopt, static_cast<int64_t>(gone)),
            "clipboard");
  Result<std::string> now = clipboard->readText();
  ASSERT_TRUE(now.ok()) << now.error();
  EXPECT_EQ(*now, "a\r\nb");
  EXPECT_EQ(other.text(), "");
}

}  // namespace
}  // namespace sv::x11::test

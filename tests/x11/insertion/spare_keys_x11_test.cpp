// Keyboard simulators whose lives overlap share the spare keys of the display: one cannot give
// back or rebind a key another one is typing with.
#include <gtest/gtest.h>

#include <thread>

#include "platform/x11/input_x11.h"
#include "x11_insertion_fixture.h"

namespace sv::x11::test {
namespace {

using X11SpareKeys = X11InsertionTest;

std::unique_ptr<platform::InputSimulator> simulator() {
  auto made = X11InputSimulator::create();
  EXPECT_TRUE(made.ok()) << made.error();
  return made.ok() ? std::move(made).value() : nullptr;
}

TEST_F(X11SpareKeys, KeyBoundByAnEndedSimulatorStillTypesForTheNextOne) {
  TextWindow target;
  ASSERT_TRUE(inFront(target));
  auto first = simulator();
  ASSERT_TRUE(first->typeText("ж").ok());
  // Made while the first one's key is bound: its layout must not take that key for its own.
  auto second = simulator();
  first.reset();
  ASSERT_TRUE(second->typeText("жψ").ok());
  EXPECT_EQ(target.waitForText(6), "жжψ");
}

std::u32string decoded(const std::string& utf8) {
  std::u32string out;
  for (size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    const size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = len == 1 ? c : c & (0x7F >> len);
    for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    out += cp;
    i += len;
  }
  return out;
}

TEST_F(X11SpareKeys, OverlappingSimulatorsTypeOnlyTheirOwnCharacters) {
  // Two texts of letters the US layout lacks, typed at the same time: more distinct letters
  // than a simulator could keep bound, so keys are bound anew while the other one types.
  std::string greek, cyrillic;
  const char* g[] = {"α", "β", "γ", "δ", "ε", "ζ", "η", "θ", "ι", "κ", "λ", "μ"};
  const char* c[] = {"б", "г", "д", "ж", "з", "и", "й", "л", "п", "ф", "ц", "ч"};
  for (int i = 0; i < 48; ++i) {
    greek += g[(i * 5) % 12];
    cyrillic += c[(i * 7) % 12];
  }
  TextWindow target;
  ASSERT_TRUE(inFront(target));
  auto a = simulator();
  auto b = simulator();
  std::thread other([&] { EXPECT_TRUE(b->typeText(cyrillic).ok()); });
  EXPECT_TRUE(a->typeText(greek).ok());
  other.join();
  const std::u32string received = decoded(target.waitForText(greek.size() + cyrillic.size()));
  ASSERT_EQ(received.size(), decoded(greek).size() + decoded(cyrillic).size());
  // Each text arrives whole and in order, interleaved with the other one.
  std::u32string greekPart, cyrillicPart;
  for (char32_t ch : received) (ch < 0x400 ? greekPart : cyrillicPart) += ch;
  EXPECT_EQ(greekPart, decoded(greek));
  EXPECT_EQ(cyrillicPart, decoded(cyrillic));
}

}  // namespace
}  // namespace sv::x11::test

// Figures for bench/insertion_speed.sh (disabled in the test run): typing speed for text the
// layout has and for text it lacks, and a whole type_text call that pastes 1,000 characters.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "insertion/insertion.h"
#include "x11_insertion_fixture.h"

namespace sv::x11::test {
namespace {

using Clock = std::chrono::steady_clock;

// Measures how fast text reaches a test window and prints the figures; the checks cover only that
// the text arrived whole, not how long it took. Typing goes straight to an input simulator and is
// timed twice, when the keys are sent and when the window has them. The paste run times one
// complete type_text call.
double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Cycles through twelve letters of two UTF-8 bytes each, so foreign(300) is 300 characters but 600
// bytes.
std::string foreign(int n) {
  const char* letters[] = {"α", "β", "γ", "δ", "ж", "щ", "ы", "я", "λ", "π", "Ж", "Ω"};
  std::string out;
  for (int i = 0; i < n; ++i) out += letters[i % 12];
  return out;
}

class InsertionBench : public X11InsertionTest {
 protected:
  // The character count comes separately because text.size() counts bytes, which is what
  // waitForText needs but would double the speed printed for foreign letters.
  void typingSpeed(const char* what, const std::string& text, size_t characters) {
    TextWindow target;
    ASSERT_TRUE(inFront(target));
    auto sim = app.plat.newInputSimulator();
    ASSERT_TRUE(sim.ok()) << sim.error();
    const auto start = Clock::now();
    ASSERT_TRUE((*sim)->typeText(text).ok());  // returns once the server has the key events
    const double sent = seconds(start);
    ASSERT_EQ(target.waitForText(text.size(), std::chrono::seconds(120)), text);
    const double received = seconds(start);
    std::printf("typing %s: %zu characters sent in %.2f s = %.0f characters per second (all received by the "
                "test window after %.2f s)\n",
                what, characters, sent, characters / sent, received);
  }
};

TEST_F(InsertionBench, DISABLED_TypingSpeed) {
  // The phrase is exactly 26 characters long, so replacing 26 of them keeps the total at 1000.
  typingSpeed("ASCII", std::string(1000, 'a').replace(0, 26, "the quick brown fox jumps "), 1000);
  typingSpeed("the layout lacks (12 distinct letters)", foreign(300), 300);
}

TEST_F(InsertionBench, DISABLED_PasteThousandCharacters) {
  // Gives the timed call earlier content to put back after the paste.
  ASSERT_TRUE(clipboard->writeText("earlier").ok());
  TextWindow target;
  ASSERT_TRUE(inFront(target));
  const std::string text(1000, 'p');
  const auto start = Clock::now();
  Result<std::string> answer =
      insertion::type_text(app, text, false, std::nullopt, std::nullopt, static_cast<int64_t>(target.id()));
  // Stopped before the wait below, so the figure covers the call alone and not the window's
  // reading.
  const double took = seconds(start);
  ASSERT_EQ(*answer, "paste");
  ASSERT_EQ(target.waitForText(text.size()), text);
  std::printf("type_text pasting 1000 characters: %.3f s (fixed sleeps 0.710 s)\n", took);
}

}  // namespace
}  // namespace sv::x11::test

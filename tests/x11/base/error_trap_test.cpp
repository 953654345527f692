// The error trap when a toolkit (Qt's platform plugin) replaced the process's Xlib error handler
// after the layer installed its own: a trap still catches the errors of its requests, and errors
// of connections without a trap go to the toolkit's handler.

#include <gtest/gtest.h>

#include <atomic>

#include "platform/x11/x11_base.h"

namespace sv {
namespace {

std::atomic<int> toolkitErrors{0};

int toolkitHandler(::Display*, XErrorEvent*) {
  ++toolkitErrors;
  return 0;
}

// No window has this id: destroying it fails with BadWindow.
constexpr ::Window kNoWindow = 0x3fffff1;

TEST(X11ErrorTrap, CatchesItsErrorsAfterAToolkitReplacedTheHandlerAndPassesOthersOn) {
  auto traced = x11::Display::open();
  auto untraced = x11::Display::open();
  ASSERT_TRUE(traced && untraced);
  const XErrorHandler before = XSetErrorHandler(&toolkitHandler);
  toolkitErrors = 0;
  {
    x11::ErrorTrap trap(traced->get());
    XDestroyWindow(traced->get(), kNoWindow);
    ASSERT_TRUE(trap.finish());
    EXPECT_EQ(trap.code(), BadWindow);
  }
  EXPECT_EQ(toolkitErrors.load(), 0);
  XDestroyWindow(untraced->get(), kNoWindow);
  XSync(untraced->get(), False);
  EXPECT_EQ(toolkitErrors.load(), 1);
  XSetErrorHandler(before);
  x11::installHandlers();
}

}  // namespace
}  // namespace sv

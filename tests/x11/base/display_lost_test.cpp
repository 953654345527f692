// A connection that breaks under a worker thread: the thread hands the end to the main thread,
// which ends the process with exit status 1; Xlib never ends it with exit() from the worker.

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "platform/x11/x11_base.h"

namespace sv {
namespace {

using namespace std::chrono_literals;

void breakConnectionInWorker() {
  x11::ensureThreads();
  const std::thread::id mainThread = std::this_thread::get_id();
  std::mutex mutex;
  std::condition_variable cv;
  bool asked = false;
  bool byWorker = false;
  x11::setDisplayLostHandler([&] {
    std::lock_guard lock(mutex);
    asked = true;
    byWorker = std::this_thread::get_id() != mainThread;
    cv.notify_all();
  });

  auto victim = x11::Display::open();
  if (!victim) std::_Exit(10);
  const ::Window marker = XCreateSimpleWindow(victim->get(), victim->root(), 0, 0, 1, 1, 0, 0, 0);
  XSync(victim->get(), False);
  std::thread worker([&] {
    // The server drops the connection that created the window; the worker's next request finds it gone.
    ::Display* killer = XOpenDisplay(nullptr);
    XKillClient(killer, marker);
    XSync(killer, False);
    XSync(victim->get(), False);
  });
  std::unique_lock lock(mutex);
  if (!cv.wait_for(lock, 3s, [&] { return asked; })) std::_Exit(11);
  std::fprintf(stderr, byWorker ? "asked by a worker\n" : "asked by the main thread\n");
  x11::endForLostDisplay();
}

TEST(X11DisplayLost, WorkerThreadLeavesTheEndToTheMainThread) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(breakConnectionInWorker(), ::testing::ExitedWithCode(1),
              "asked by a worker.*The X display went away: Sottovox ends\\.");
}

}  // namespace
}  // namespace sv

#pragma once
// Lock-discipline checks: whether another thread can take a lock right now.

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

namespace svtest {

// Runs `takeLock` (which takes the lock under test and lets it go) on a thread of its own and
// answers whether it finished within `limit`. When the caller holds the lock, the probe thread
// waits for it; it is left detached to finish once the lock is free, so the check answers false
// instead of waiting for the thread (as the future of std::async would, in its destructor).
// `takeLock` must keep alive whatever it touches.
inline bool lockFreeOnAnotherThread(std::function<void()> takeLock,
                                    std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  auto finished = std::make_shared<std::promise<void>>();
  std::future<void> done = finished->get_future();
  std::thread([takeLock = std::move(takeLock), finished] {
    takeLock();
    finished->set_value();
  }).detach();
  return done.wait_for(limit) == std::future_status::ready;
}

}  // namespace svtest

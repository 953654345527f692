#pragma once
// A stand-in for the program's main loop: tasks posted from any thread run on the test's
// thread while it pumps.

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace svtest {

class MainLoop {
 public:
  std::function<void(std::function<void()>)> poster() {
    return [this](std::function<void()> task) {
      std::lock_guard lock(mu_);
      tasks_.push_back(std::move(task));
      cv_.notify_all();
    };
  }

  // Runs posted tasks until `done` holds, or gives up after `limit` (a stuck test fails
  // instead of hanging). Answers whether `done` held.
  bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (true) {
      runPending();
      if (done()) return true;
      if (std::chrono::steady_clock::now() >= end) return false;
      std::unique_lock lock(mu_);
      cv_.wait_for(lock, std::chrono::milliseconds(5), [&] { return !tasks_.empty(); });
    }
  }

  // Keeps the loop running for a while, for checks that something does NOT happen.
  void pumpFor(std::chrono::milliseconds span) {
    pumpUntil([] { return false; }, span);
  }

  void runPending() {
    std::deque<std::function<void()>> now;
    {
      std::lock_guard lock(mu_);
      now.swap(tasks_);
    }
    for (auto& t : now) t();
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> tasks_;
};

// Presses keys through XTest, as a user would.
inline void xdotool(const std::string& args) {
  std::string cmd = "xdotool " + args;
  if (std::system(cmd.c_str()) != 0) throw std::runtime_error("failed: " + cmd);
}

}  // namespace svtest

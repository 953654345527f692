#pragma once
// Building the application context on a thread of its own with a large stack.

#include <cstddef>
#include <functional>
#include <string>

#include "config/application_context.h"

namespace sv::app {

inline constexpr size_t kContextThreadStack = size_t(8) << 20;  // 8 MiB

struct ContextOutcome {
  enum class Kind { Built, ThreadNotStarted, BuildFailed };
  Kind kind = Kind::Built;
  config::ApplicationContext context;  // when Built
  std::string error;                   // the system's error, or what stopped the build
};

// Runs `build` on a new thread with the given stack and waits for it; an exception thrown by
// `build` is carried back as BuildFailed.
ContextOutcome buildContextOnThread(std::function<config::ApplicationContext()> build,
                                    size_t stackSize = kContextThreadStack);

}  // namespace sv::app

#pragma once
// The program's start-up: environment, assembly of the shell, the application context, and
// the hand-over of the main thread to the event loop.

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>

#include "app/context_thread.h"
#include "app/env_file.h"
#include "config/application_context.h"
#include "shell/shell.h"

namespace sv::app {

struct Startup {
  std::function<std::unique_ptr<shell::Builder>()> createBuilder;
  std::shared_ptr<const config::EmbeddedPages> pages;
};

// Never returns: the event loop ends the process, or a fatal start-up error does (exit 101).
[[noreturn]] void run(Startup startup);

// What run depends on, so that start-up can be exercised without a process to end.
struct StartupDeps {
  Environment* environment = nullptr;
  std::filesystem::path workingDirectory;
  std::function<config::ApplicationContext(std::shared_ptr<const config::EmbeddedPages>)> buildContext;
  std::ostream* errors = nullptr;
  size_t contextThreadStack = kContextThreadStack;
};

struct StartupFailure {
  int exitCode = 101;
  // The builder, handed back so that a fatal stop does not tear down half-built shell state.
  std::unique_ptr<shell::Builder> builder;
};

// The steps of run up to the event loop; answers only when a fatal error stopped start-up (the
// shell ends the process itself on every other path).
StartupFailure startApplication(Startup startup, const StartupDeps& deps);

}  // namespace sv::app

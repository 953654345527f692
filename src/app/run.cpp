/*
 * Takes the process from its environment to the event loop and turns a start-up failure into a
 * message and exit code 101. run supplies the real environment, working directory, context builder
 * and error stream. startApplication loads the environment files, registers shared state and
 * handlers on the builder, builds the application context on a separate thread and hands it to the
 * builder's loop. The builder travels back inside StartupFailure so that run can release it
 * without destroying it.
 */
#include "app/run.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <system_error>

#include "app/context_thread.h"
#include "app/dispatcher.h"
#include "app/handlers.h"
#include "app/setup.h"
#include "config/context.h"
#include "hotkeys/shortcuts.h"
#include "overlay/overlay.h"

namespace sv::app {

namespace {
constexpr int kFatalExit = 101;
}

StartupFailure startApplication(Startup startup, const StartupDeps& deps) {
  std::ostream& err = *deps.errors;

  // Environment files never override what the caller set, and their failures are silent.
  loadEnvironmentFiles(deps.workingDirectory, *deps.environment);
  // Read after the environment files are loaded, so a file can supply PTT_HOTKEY too.
  std::string accelerator = textVariable(*deps.environment, "PTT_HOTKEY").value_or("F8");

  std::unique_ptr<shell::Builder> builder = startup.createBuilder ? startup.createBuilder() : nullptr;
  if (!builder) {
    err << "Running the application failed: the desktop shell could not be created" << std::endl;
    return {kFatalExit, nullptr};
  }

  // setup_app looks ShortcutMapping up as shared state and fails without it, so it is managed
  // before the loop starts.
  builder->manage(std::make_shared<hotkeys::ShortcutMapping>());
  builder->manage(std::make_shared<overlay::PlacementMemory>());
  builder->installSingleInstance(handle_second_instance);
  builder->installStore();
  builder->installHotkeys(hotkeys::handle_shortcut_event);
  builder->installClipboard();
  builder->installFiles();
  builder->installUpdater();
  builder->installProcess();
  builder->installOpener(true);
  builder->onWindowEvent(handle_window_event);
  builder->setup(
      [accelerator = std::move(accelerator)](shell::App& app) { return setup_app(app, accelerator); });
  builder->invokeHandler(dispatch_command);

  // pages is moved out when the closure runs, hence mutable, and the closure can build only once.
  // build refers into deps, which must outlive the call.
  ContextOutcome built =
      buildContextOnThread([&build = deps.buildContext,
                            pages = std::move(startup.pages)]() mutable { return build(std::move(pages)); },
                           deps.contextThreadStack);
  switch (built.kind) {
    case ContextOutcome::Kind::ThreadNotStarted:
      err << "unable to create thread with 8MiB stack: " << built.error << std::endl;
      return {kFatalExit, std::move(builder)};
    case ContextOutcome::Kind::BuildFailed:
      err << "The generated application context failed during its creation: " << built.error << std::endl;
      return {kFatalExit, std::move(builder)};
    case ContextOutcome::Kind::Built:
      break;
  }

  Error failure = builder->run(std::move(built.context));
  err << "Running the application failed: " << failure.message << std::endl;
  return {kFatalExit, std::move(builder)};
}

void run(Startup startup) {
  ProcessEnvironment environment;
  std::error_code ec;
  std::filesystem::path cwd = std::filesystem::current_path(ec);  // empty: no file is found
  StartupDeps deps{&environment, cwd, config::generated_context_closure, &std::cerr};
  // Keeps exit code 101 and a null builder when startApplication throws.
  StartupFailure failure;
  try {
    failure = startApplication(std::move(startup), deps);
  } catch (const std::exception& e) {
    // The shell signals a failure to build or run by its result; an exception is the same stop.
    std::cerr << "Running the application failed: " << e.what() << std::endl;
  }
  // A fatal stop: the shell may hold half-built native state, so nothing is torn down.
  (void)failure.builder.release();
  // _Exit runs no destructors or atexit handlers and need not flush streams, so both kinds are
  // flushed first.
  std::cerr.flush();
  std::fflush(nullptr);
  std::_Exit(failure.exitCode);
}

}  // namespace sv::app

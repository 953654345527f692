/*
 * Runs the program's start-up against a fake shell builder and checks what it assembles, in which
 * order, and how it fails. The fixture supplies an environment in memory, a temporary working
 * folder, a stream for error messages and a context builder that notes the thread it runs on.
 * Because the fake shell's run returns at once with an error, even a complete start-up ends in a
 * failure with exit code 101. The set-up hook is only stored by the fake builder, so tests that
 * need its effect call it themselves on a fake application.
 */
#include "app/run.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <fstream>
#include <sstream>

#include "app/context_thread.h"
#include "app/dispatcher.h"
#include "app/handlers.h"
#include "config/context.h"
#include "hotkeys/shortcuts.h"
#include "overlay/overlay.h"
#include "platform/accelerator.h"
#include "shell/fake/fake_shell_app.h"
#include "shell/fake/fake_shell_builder.h"
#include "temp_tree.h"

namespace sv::app {
namespace {

namespace fs = std::filesystem;

// Reports the stack size of the calling thread, so it must be called on the thread being examined.
// It answers 0 when the attributes cannot be read, which makes a minimum-size check fail instead
// of passing unnoticed.
size_t currentStackSize() {
  pthread_attr_t attr;
  size_t size = 0;
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    pthread_attr_getstacksize(&attr, &size);
    // Releases what pthread_getattr_np set up; this is needed only when that call succeeded.
    pthread_attr_destroy(&attr);
  }
  return size;
}

class Startup : public ::testing::Test {
 protected:
  void SetUp() override {
    root = tree.root;
    work = root / "app" / "bin";
    fs::create_directories(work);
    // Start-up receives pointers to the fixture's own environment and error stream, so a test can
    // change the variables before start and read both afterwards.
    deps.environment = &env;
    deps.workingDirectory = work;
    deps.errors = &errors;
    // Wraps the real context builder. The thread and its stack are noted here because this body
    // runs wherever start-up chooses to build the context.
    deps.buildContext = [this](std::shared_ptr<const config::EmbeddedPages> pages) {
      contextThread = pthread_self();
      contextStack = currentStackSize();
      return config::build_generated_context(std::move(pages));
    };
  }

  // Runs start-up with a fake shell; answers the builder it used.
  fake::FakeBuilder* start() {
    // Stays null if start-up never asks for a builder. The plain pointer is taken before ownership
    // passes on, since that is the test's only way to reach the fake.
    fake::FakeBuilder* builder = nullptr;
    // The prefix is needed: inside this fixture the bare name Startup means the fixture class
    // itself.
    app::Startup startup{[&] {
                           auto b = std::make_unique<fake::FakeBuilder>();
                           builder = b.get();
                           return b;
                         },
                         pages};
    failure = startApplication(std::move(startup), deps);
    return builder;
  }

  sv::testing::TempTree tree{"sv-run-"};
  fs::path root, work;
  MapEnvironment env;
  std::ostringstream errors;
  StartupDeps deps;
  std::shared_ptr<const config::EmbeddedPages> pages = std::make_shared<config::EmbeddedPages>();
  StartupFailure failure;
  pthread_t contextThread{};
  size_t contextStack = 0;
};

TEST_F(Startup, AssemblesTheShellInOrderAndBuildsTheContextOnItsOwnThread) {
  fake::FakeBuilder* builder = start();
  ASSERT_NE(builder, nullptr);
  // The two manage calls come first and store the shortcut mapping and the placement memory
  // checked below. The handlers and the hook are all in place before run, which is last.
  EXPECT_EQ(builder->calls,
            (std::vector<std::string>{"manage", "manage", "installSingleInstance", "installStore", "installHotkeys",
                                      "installClipboard", "installFiles", "installUpdater", "installProcess",
                                      "installOpener", "onWindowEvent", "setup", "invokeHandler", "run"}));
  EXPECT_EQ(builder->openerLinkHandling, true);
  auto mapping = builder->managedState<hotkeys::ShortcutMapping>();
  ASSERT_TRUE(mapping);
  EXPECT_EQ(mapping->size(), 0u);
  auto placement = builder->managedState<overlay::PlacementMemory>();
  ASSERT_TRUE(placement);
  EXPECT_FALSE(placement->get());  // nothing remembered before the overlay is first placed
  // The program's own handlers, not wrappers that could drop an argument.
  using SecondInstanceFn = void (*)(shell::App&, std::vector<std::string>, std::string);
  using ShortcutFn = void (*)(shell::App&, const platform::Hotkey&, platform::ShortcutState);
  using WindowEventFn = void (*)(shell::App&, shell::Window&, shell::WindowEvent&);
  using CommandFn = bool (*)(shell::App&, shell::Invocation);
  // target gives a pointer only if the stored callable has exactly this function pointer type. A
  // lambda around the handler would give null here, and the next line then compares the address.
  ASSERT_TRUE(builder->secondInstance.target<SecondInstanceFn>());
  EXPECT_EQ(*builder->secondInstance.target<SecondInstanceFn>(), &handle_second_instance);
  ASSERT_TRUE(builder->shortcutHandler.target<ShortcutFn>());
  EXPECT_EQ(*builder->shortcutHandler.target<ShortcutFn>(), &hotkeys::handle_shortcut_event);
  ASSERT_TRUE(builder->windowEvent.target<WindowEventFn>());
  EXPECT_EQ(*builder->windowEvent.target<WindowEventFn>(), &handle_window_event);
  ASSERT_TRUE(builder->commandHandler.target<CommandFn>());
  EXPECT_EQ(*builder->commandHandler.target<CommandFn>(), &dispatch_command);
  EXPECT_TRUE(builder->setupHook);

  EXPECT_FALSE(pthread_equal(contextThread, pthread_self()));
  // The stack was measured on the building thread, so this shows that the requested size was
  // really applied.
  EXPECT_GE(contextStack, kContextThreadStack);
  ASSERT_TRUE(builder->context);
  EXPECT_EQ(builder->context->productName, "Sottovox");
  // Compares the pointers, so the context must hold the very page set passed to start-up and not a
  // copy.
  EXPECT_EQ(builder->context->pages, pages);

  // The fake shell returns from run: that is the fatal "cannot run" path.
  EXPECT_EQ(failure.exitCode, 101);
  EXPECT_EQ(errors.str(), "Running the application failed: the fake shell has no event loop\n");
}

TEST_F(Startup, TheHookGetsTheAcceleratorFromTheEnvironmentFile) {
  // The file lies in the parent of the working folder app/bin. The stream is a temporary that
  // closes at the end of this statement, so the text is on disk before start-up reads it.
  std::ofstream(root / "app" / ".env") << "PTT_HOTKEY=Alt+F7\n";
  fake::FakeBuilder* builder = start();
  EXPECT_EQ(env.get("PTT_HOTKEY"), "Alt+F7");

  auto app = fake::FakeApp::withStandardWindows();
  auto mapping = builder->managedState<hotkeys::ShortcutMapping>();
  // The application must hold the same mapping object before the hook runs, because the
  // registration is then read back through that object.
  app->manage(mapping);
  ASSERT_TRUE(builder->setupHook(*app));
  EXPECT_EQ(mapping->lookup(platform::parseAccelerator("Alt+F7").value()), "ptt");
}

TEST_F(Startup, AcceleratorFromTheEnvironmentWinsAndEmptyStaysEmpty) {
  std::ofstream(root / "app" / ".env") << "PTT_HOTKEY=Alt+F7\n";
  // An empty variable still counts as set, so the file's Alt+F7 must not replace it.
  env.vars["PTT_HOTKEY"] = "";
  fake::FakeBuilder* builder = start();
  auto app = fake::FakeApp::withStandardWindows();
  auto mapping = builder->managedState<hotkeys::ShortcutMapping>();
  app->manage(mapping);
  ASSERT_TRUE(builder->setupHook(*app));
  // The empty text stays and reaches the hook, which falls back to F8.
  EXPECT_EQ(env.get("PTT_HOTKEY"), "");
  EXPECT_EQ(app->fakes.hotkeys.calls.at(0), "register:F8");
  EXPECT_EQ(mapping->lookup(platform::parseAccelerator("F8").value()), "ptt");
  // The file's accelerator must not have been registered alongside the fallback.
  EXPECT_FALSE(mapping->lookup(platform::parseAccelerator("Alt+F7").value()));
}

TEST_F(Startup, AcceleratorDefaultsToF8) {
  fake::FakeBuilder* builder = start();
  auto app = fake::FakeApp::withStandardWindows();
  app->manage(builder->managedState<hotkeys::ShortcutMapping>());
  ASSERT_TRUE(builder->setupHook(*app));
  // With neither a variable nor a file, the hook's first registration is its own default.
  EXPECT_EQ(app->fakes.hotkeys.calls.at(0), "register:F8");
}

TEST_F(Startup, ContextFailureIsFatalBeforeTheShellRuns) {
  deps.buildContext = [](std::shared_ptr<const config::EmbeddedPages> pages) {
    config::CompiledSettings bad = config::compiledSettings();
    // Only the version is spoiled in a copy of the real settings. It has two parts where three are
    // expected, and the message below quotes it.
    bad.version = "1.15";
    return config::buildContext(bad, std::move(pages));
  };
  fake::FakeBuilder* builder = start();
  EXPECT_EQ(failure.exitCode, 101);
  EXPECT_EQ(builder->calls.back(), "invokeHandler");  // never ran
  EXPECT_EQ(
      errors.str(),
      "The generated application context failed during its creation: the version \"1.15\" does not parse: "
      "expected major.minor.patch in \"1.15\"\n");
}

TEST_F(Startup, ThreadThatCannotStartIsFatal) {
  deps.contextThreadStack = 1;  // below the system's minimum
  fake::FakeBuilder* builder = start();
  EXPECT_EQ(failure.exitCode, 101);
  // Everything up to the command handler is already installed when the thread fails to start; run
  // is never reached.
  EXPECT_EQ(builder->calls.back(), "invokeHandler");
  // Finding the text at position 0 makes this a prefix check. What follows is the reason for the
  // failure, whose wording is left open.
  EXPECT_EQ(errors.str().rfind("unable to create thread with 8MiB stack: ", 0), 0u) << errors.str();
}

TEST_F(Startup, MissingShellIsFatal) {
  // The factory itself succeeds but hands back no builder, which start-up must report instead of
  // using the null pointer.
  app::Startup startup{[] { return std::unique_ptr<shell::Builder>(); }, pages};
  failure = startApplication(std::move(startup), deps);
  EXPECT_EQ(failure.exitCode, 101);
  EXPECT_EQ(errors.str(), "Running the application failed: the desktop shell could not be created\n");
}

TEST(ContextThread, CarriesAnyFailureBack) {
  // The return type is spelled out because a body that only throws would be deduced as returning
  // void. The thrown number is not a standard exception and carries no message, hence the general
  // error text.
  auto outcome = buildContextOnThread([]() -> config::ApplicationContext { throw 42; });
  EXPECT_EQ(outcome.kind, ContextOutcome::Kind::BuildFailed);
  EXPECT_EQ(outcome.error, "unknown error");
}

}  // namespace
}  // namespace sv::app

/*
 * Notes each assembly step by name in calls and keeps what was handed over, so a test can check
 * the order and then invoke the stored handlers itself. Installing a handler again replaces the
 * earlier one.
 */
#include "shell/fake/fake_shell_builder.h"

namespace sv::fake {

void FakeBuilder::manage(std::type_index type, std::shared_ptr<void> value) {
  calls.push_back("manage");
  // A second value of the same type replaces the first, while calls keeps an entry for both.
  managed[type] = std::move(value);
}

void FakeBuilder::installSingleInstance(shell::SecondInstanceHandler handler) {
  calls.push_back("installSingleInstance");
  secondInstance = std::move(handler);
}

void FakeBuilder::installHotkeys(shell::AppShortcutHandler handler) {
  calls.push_back("installHotkeys");
  shortcutHandler = std::move(handler);
}

void FakeBuilder::installOpener(bool linkHandling) {
  calls.push_back("installOpener");
  openerLinkHandling = linkHandling;
}

void FakeBuilder::onWindowEvent(shell::WindowEventHandler handler) {
  calls.push_back("onWindowEvent");
  windowEvent = std::move(handler);
}

void FakeBuilder::setup(shell::SetupHook hook) {
  calls.push_back("setup");
  setupHook = std::move(hook);
}

void FakeBuilder::invokeHandler(shell::CommandHandler handler) {
  calls.push_back("invokeHandler");
  commandHandler = std::move(handler);
}

Error FakeBuilder::run(config::ApplicationContext ctx) {
  calls.push_back("run");
  context = std::move(ctx);
  // Returns at once without calling the setup hook or another handler.
  return Error{runError};
}

}  // namespace sv::fake

#pragma once
// Records how the program assembles the application: the order of every call, the managed
// state, the handlers, and the context handed to run. run returns a configurable error, since
// the fake has no event loop to hand the process to.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "shell/shell.h"

namespace sv::fake {

class FakeBuilder : public shell::Builder {
 public:
  void manage(std::type_index type, std::shared_ptr<void> value) override;
  void installSingleInstance(shell::SecondInstanceHandler handler) override;
  void installStore() override { calls.push_back("installStore"); }
  void installHotkeys(shell::AppShortcutHandler handler) override;
  void installClipboard() override { calls.push_back("installClipboard"); }
  void installFiles() override { calls.push_back("installFiles"); }
  void installUpdater() override { calls.push_back("installUpdater"); }
  void installProcess() override { calls.push_back("installProcess"); }
  void installOpener(bool linkHandling) override;
  void onWindowEvent(shell::WindowEventHandler handler) override;
  void setup(shell::SetupHook hook) override;
  void invokeHandler(shell::CommandHandler handler) override;
  Error run(config::ApplicationContext context) override;

  template <class T>
  std::shared_ptr<T> managedState() {
    auto it = managed.find(std::type_index(typeid(T)));
    return it == managed.end() ? nullptr : std::static_pointer_cast<T>(it->second);
  }

  // What run answers.
  std::string runError = "the fake shell has no event loop";

  // Records.
  std::vector<std::string> calls;  // "manage", "installSingleInstance", ..., "run"
  std::map<std::type_index, std::shared_ptr<void>> managed;
  shell::SecondInstanceHandler secondInstance;
  shell::AppShortcutHandler shortcutHandler;
  std::optional<bool> openerLinkHandling;
  shell::WindowEventHandler windowEvent;
  shell::SetupHook setupHook;
  shell::CommandHandler commandHandler;
  std::optional<config::ApplicationContext> context;
};

}  // namespace sv::fake

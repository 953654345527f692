#include "shell/qt/services_install.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <set>

#include "config/permission_grants.h"
#include "shell/qt/services_common.h"

namespace sv::shell::qt {

Result<std::string> textArg(const Invocation& call, const char* key) {
  auto it = call.args.find(key);
  if (it == call.args.end() || it->is_null())
    return error("invalid args `" + std::string(key) + "` for command `" + call.command +
                 "`: the value is missing");
  if (!it->is_string())
    return error("invalid args `" + std::string(key) + "` for command `" + call.command +
                 "`: expected a text");
  return it->get<std::string>();
}

std::optional<std::string> optionalTextArg(const Invocation& call, const char* key) {
  auto it = call.args.find(key);
  if (it == call.args.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

bool flagArg(const Invocation& call, const char* key) {
  auto it = call.args.find(key);
  return it != call.args.end() && it->is_boolean() && it->get<bool>();
}

void answer(const Invocation& call, const Status& status) {
  if (status)
    call.respond(true, json(nullptr));
  else
    call.respond(false, json(status.error()));
}

void answer(const Invocation& call, const Result<json>& result) {
  if (result)
    call.respond(true, *result);
  else
    call.respond(false, json(result.error()));
}

Result<json> nullAnswer(const Status& status) {
  if (!status) return Error{status.error()};
  return json(nullptr);
}

ShellView* viewOf(const std::string& label) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* view = dynamic_cast<ShellView*>(w); view && view->label() == label) return view;
  return nullptr;
}

void installServices(QtApp& app, const std::vector<std::string>& installed, bool openerLinks) {
  auto has = [&](const char* name) {
    return std::find(installed.begin(), installed.end(), name) != installed.end();
  };

  // A granted command that no service below provides gets a clear answer of its own.
  for (const config::GrantedCommand& c : config::grantedCommands()) {
    const std::string name = "plugin:" + std::string(c.service) + "|" + std::string(c.command);
    app.addService(name, [name](QtApp&, Invocation call) {
      call.respond(false, json("Command " + name + " is not supported by this shell"));
    });
  }

  installWindowService(app);
  installEventService(app);
  installAppService(app);
  if (has("store")) installStoreService(app);
  if (has("fs")) installFileService(app);
  if (has("clipboard-manager")) installClipboardService(app);
  if (has("opener")) installOpenerService(app, openerLinks);
  if (has("process")) installProcessService(app);
  if (has("updater")) installUpdaterService(app);
}

}  // namespace sv::shell::qt

#include "shell/qt/services_common.h"

#include <QApplication>
#include <QWidget>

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

}  // namespace sv::shell::qt

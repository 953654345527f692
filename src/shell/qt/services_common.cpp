#include "shell/qt/services_common.h"

#include <QApplication>
#include <QWidget>

namespace sv::shell::qt {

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

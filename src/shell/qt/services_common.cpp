/*
 * Turns the results of the services into answers for the page and finds the folders and windows
 * they work on. A success carries a value or null, a failure the error's text.
 */
#include "shell/qt/services_common.h"

#include <QApplication>
#include <QStandardPaths>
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

// Lets an operation that yields only a Status serve where a Result<json> is expected, as in a
// PathOp.
Result<json> nullAnswer(const Status& status) {
  if (!status) return Error{status.error()};
  return json(nullptr);
}

namespace {

// The generic locations carry no application name, so the identifier is appended: ~/.config and
// "demo" give ~/.config/demo.
std::filesystem::path userFolder(QStandardPaths::StandardLocation kind, const std::string& identifier) {
  return std::filesystem::path(QStandardPaths::writableLocation(kind).toStdString()) / identifier;
}

}  // namespace

std::filesystem::path configFolder(const std::string& identifier) {
  return userFolder(QStandardPaths::GenericConfigLocation, identifier);
}

std::filesystem::path localDataFolder(const std::string& identifier) {
  return userFolder(QStandardPaths::GenericDataLocation, identifier);
}

ShellView* viewOf(const std::string& label) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* view = dynamic_cast<ShellView*>(w); view && view->label() == label) return view;
  // No top-level window has this label; callers must check for null.
  return nullptr;
}

}  // namespace sv::shell::qt

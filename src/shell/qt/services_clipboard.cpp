// plugin:clipboard: the clipboard's text.

#include <QClipboard>
#include <QGuiApplication>

#include "shell/qt/services_common.h"

namespace sv::shell::qt {

void installClipboardService(QtApp& app) {
  // Calls arrive on the GUI thread, where QClipboard lives.
  app.addService("plugin:clipboard-manager|read_text", [](QtApp&, Invocation call) {
    call.respond(true, json(QGuiApplication::clipboard()->text().toStdString()));
  });
  app.addService("plugin:clipboard-manager|write_text", [](QtApp&, Invocation call) {
    auto text = argsOf(call).text("text");
    if (!text) return answer(call, Status(Error{text.error()}));
    QGuiApplication::clipboard()->setText(QString::fromStdString(*text));
    answer(call, Status());
  });
}

}  // namespace sv::shell::qt

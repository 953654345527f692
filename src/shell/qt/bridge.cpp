/*
 * Carries traffic between a page and the application: calls go to QtApp::route(), page events go
 * to broadcast(), and answers return as signals emitted from posted tasks.
 */
#include "shell/qt/bridge.h"

#include <cstdio>

#include "shell/qt/app.h"
#include "shell/qt/main_thread.h"
#include "shell/qt/pages.h"

namespace sv::shell::qt {

std::string dumpJson(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

void PendingCall::answer(bool ok, json value) {
  // The exchange sets the flag and reads its old value in one step, so of two threads answering at
  // once only the first posts.
  if (done_.exchange(true)) return;
  std::string text = dumpJson(value);
  // The task gets copies instead of `this`, since the call may be gone when it runs, as when the
  // destructor answers.
  QPointer<Bridge> bridge = bridge_;
  const int id = callId_;
  post([bridge, id, ok, text = std::move(text)] {
    if (bridge) emit bridge->answered(id, ok, QString::fromStdString(text));
  });
}

Bridge::Bridge(QtApp& app, ShellView& view) : app_(app), view_(view) {}

QString Bridge::label() const {
  // qwebchannel.js reads the properties when a page connects: the page's bridge is up.
  view_.markConnected();
  return QString::fromStdString(view_.label());
}

// Tests the page's present address, so calls stop being accepted once the view has navigated
// elsewhere.
bool Bridge::fromOwnPage() const { return view_.page() && isOwnOrigin(view_.page()->url()); }

void Bridge::invoke(int callId, const QString& name, const QString& argsJson) {
  if (!fromOwnPage()) return;
  view_.markConnected();
  app_.route(view_, callId, name.toStdString(), argsJson.toStdString());
}

void Bridge::emitEvent(const QString& name, const QString& payloadJson) {
  if (!fromOwnPage()) return;
  view_.markConnected();
  const std::string text = payloadJson.toStdString();
  // Empty text becomes a null payload, which is valid and still broadcast.
  const json payload = text.empty() ? json(nullptr) : json::parse(text, nullptr, false);
  if (payload.is_discarded()) {
    std::fprintf(stderr, "Dropped event %s from window %s: its payload is not JSON\n", qPrintable(name),
                 view_.label().c_str());
    return;
  }
  // Goes to every view, the sender's included.
  app_.broadcast(name.toStdString(), dumpJson(payload));
}

}  // namespace sv::shell::qt

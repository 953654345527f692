// plugin:event: events from a page to every page, and listening for them.

#include <atomic>
#include <cctype>

#include "shell/qt/services_common.h"

namespace sv::shell::qt {

namespace {

// Letters, digits and "-", "/", ":", "_": the names events are given.
bool validEventName(const std::string& name) {
  if (name.empty()) return false;
  for (unsigned char c : name)
    if (!std::isalnum(c) && c != '-' && c != '/' && c != ':' && c != '_') return false;
  return true;
}

}  // namespace

void installEventService(QtApp& app) {
  // Every event reaches every page over the one delivery path of the bridge; a subscription is
  // kept by the page, so listen only hands out its number.
  auto ids = std::make_shared<std::atomic<uint64_t>>(0);
  app.addService("plugin:event|listen", [ids](QtApp&, Invocation call) {
    auto event = argsOf(call).text("event");
    if (!event) return answer(call, Status(Error{event.error()}));
    if (!validEventName(*event)) return call.respond(false, json("invalid event name: " + *event));
    call.respond(true, json(++*ids));
  });
  app.addService("plugin:event|unlisten", [](QtApp&, Invocation call) {
    auto event = argsOf(call).text("event");
    if (!event) return answer(call, Status(Error{event.error()}));
    answer(call, Status());
  });
  app.addService("plugin:event|emit", [](QtApp& a, Invocation call) {
    const ArgumentReader args = argsOf(call);
    auto event = args.text("event");
    if (!event) return answer(call, Status(Error{event.error()}));
    if (!validEventName(*event)) return call.respond(false, json("invalid event name: " + *event));
    const json* payload = args.value("payload");
    answer(call, a.emitAll(*event, payload ? *payload : json(nullptr)));
  });
}

}  // namespace sv::shell::qt

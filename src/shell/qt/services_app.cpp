// plugin:app: the application's identity.

#include "shell/qt/services_common.h"

namespace sv::shell::qt {

// Lets pages ask for the program's version and product name; each handler reads the application's
// context when called and ignores the call's arguments.
void installAppService(QtApp& app) {
  app.addService("plugin:app|version",
                 [](QtApp& a, Invocation call) { call.respond(true, json(a.context().version)); });
  app.addService("plugin:app|name",
                 [](QtApp& a, Invocation call) { call.respond(true, json(a.context().productName)); });
}

}  // namespace sv::shell::qt

/*
 * Registers the handlers behind the pages' "plugin:" calls in two passes: a refusal for each
 * granted command, then the real handlers under the same names. The order matters, since the later
 * registration has to win.
 */
#include "shell/qt/services_install.h"

#include <algorithm>
#include <set>

#include "config/permission_grants.h"
#include "shell/qt/services_common.h"

namespace sv::shell::qt {

void installServices(QtApp& app, const std::vector<std::string>& installed, bool openerLinks) {
  auto has = [&](const char* name) {
    return std::find(installed.begin(), installed.end(), name) != installed.end();
  };

  // A granted command that no service below provides gets a clear answer of its own.
  for (const config::GrantedCommand& c : config::grantedCommands()) {
    // Service "fs" with command "mkdir" gives "plugin:fs|mkdir", the name the file service
    // registers too.
    const std::string name = "plugin:" + std::string(c.service) + "|" + std::string(c.command);
    app.addService(name, [name](QtApp&, Invocation call) {
      call.respond(false, json("Command " + name + " is not supported by this shell"));
    });
  }

  installWindowService(app);
  installEventService(app);
  installAppService(app);
  // From here on a service missing from the installed list is skipped, so its granted commands
  // keep the refusal.
  if (has("store")) installStoreService(app);
  if (has("fs")) installFileService(app);
  if (has("clipboard-manager")) installClipboardService(app);
  if (has("opener")) installOpenerService(app, openerLinks);
  if (has("process")) installProcessService(app);
  if (has("updater")) installUpdaterService(app);
}

}  // namespace sv::shell::qt

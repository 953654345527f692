#pragma once
// The shell's services that the pages call as "plugin:<service>|<command>": registered with the
// application once its windows exist, before their pages run.

#include <string>
#include <vector>

namespace sv::shell::qt {

class QtApp;

// Registers the commands of the installed services (the names the builder recorded) and, with
// `openerLinks`, puts the URL opener's link handler into every window's page. Every granted
// command that this shell does not provide answers that it is not supported.
void installServices(QtApp& app, const std::vector<std::string>& installed, bool openerLinks);

}  // namespace sv::shell::qt

// plugin:fs: file access within the local data folder, over the shell's plain file service.

#include <memory>

#include "shell/qt/services_common.h"
#include "shell/services/files.h"
#include "shell/services/updater.h"

namespace sv::shell::qt {

// Gives pages file access confined to a scope built from the local data folder and the granted
// permissions. Each command reads the call's path through addPathCommand, runs one operation of
// the shared FileService and answers with its value, null or its error.
void installFileService(QtApp& app) {
  auto scope = services::FileScope::create(localDataFolder(app.context().identifier),
                                           app.context().permissions.fsAllow);
  if (!scope) {
    const std::string why = scope.error();
    // Without a scope no file is touched: each command answers with the reason. The list must
    // match the commands added below, or a missing one would not report it.
    for (const char* command : {"read_file", "write_file", "remove", "exists", "mkdir"})
      app.addService(std::string("plugin:fs|") + command,
                     [why](QtApp&, Invocation call) { call.respond(false, json(why)); });
    return;
  }
  // Each handler holds a share of the service, which so outlives this function.
  auto files = std::make_shared<services::FileService>(std::move(*scope));

  auto add = [&app, files](const char* command, PathOp<services::FileService> op) {
    addPathCommand(app, std::string("plugin:fs|") + command, files, std::move(op));
  };
  const auto done = nullAnswer;
  // Bytes travel as base64 text.
  add("read_file", [](auto& f, auto& path, auto&) -> Result<json> {
    auto bytes = f.read(path);
    if (!bytes) return Error{bytes.error()};
    return json(services::base64Encode(*bytes));
  });
  add("write_file", [done](auto& f, auto& path, auto& args) -> Result<json> {
    auto data = args.text("data");
    if (!data) return Error{data.error()};
    auto bytes = services::base64Decode(*data);
    // Text that does not decode ends the call here, before the file is written.
    if (!bytes) return args.invalid("data", "expected base64 text");
    return done(f.write(path, *bytes, args.flag("append")));
  });
  add("remove", [done](auto& f, auto& path, auto&) { return done(f.remove(path)); });
  add("exists", [](auto& f, auto& path, auto&) -> Result<json> {
    auto found = f.exists(path);
    if (!found) return Error{found.error()};
    return json(*found);
  });
  add("mkdir",
      [done](auto& f, auto& path, auto& args) { return done(f.mkdir(path, args.flag("recursive"))); });
}

}  // namespace sv::shell::qt

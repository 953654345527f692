#pragma once
// Helpers shared by the Qt side of the shell's services.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "common/result.h"
#include "shell/arguments.h"
#include "shell/qt/app.h"
#include "shell/shell.h"

class QString;
class QWidget;

namespace sv::shell::qt {

class ShellView;

// The page call's arguments, read with the services' wording of failures; the call must outlive
// the reader.
inline ArgumentReader argsOf(const Invocation& call) { return {call, ArgumentReader::Wording::Service}; }

// Answers a call from a result: its value, or its error text.
void answer(const Invocation& call, const Status& status);
void answer(const Invocation& call, const Result<json>& result);
// null on success.
Result<json> nullAnswer(const Status& status);

// A command of a service whose calls name a file first (the store's, the file service's): the
// call's "path" is read, then `op` gives the answer from the service, the path and the arguments.
template <class Service>
using PathOp = std::function<Result<json>(Service&, const std::string& path, const ArgumentReader&)>;

template <class Service>
void addPathCommand(QtApp& app, const std::string& name, std::shared_ptr<Service> service, PathOp<Service> op) {
  app.addService(name, [service = std::move(service), op = std::move(op)](QtApp&, Invocation call) {
    const ArgumentReader args = argsOf(call);
    auto path = args.text("path");
    if (!path) return answer(call, Status(Error{path.error()}));
    answer(call, op(*service, *path, args));
  });
}

// The window that made the call.
ShellView* viewOf(const std::string& label);

// The folders named after the identifier in the user's configuration folder (the store's files)
// and in the user's data folder ("$APPLOCALDATA", the file service's).
std::filesystem::path configFolder(const std::string& identifier);
std::filesystem::path localDataFolder(const std::string& identifier);

// Registration of each service's commands, one file each, named after the service in
// "plugin:<service>|<command>": services_<service>.cpp (services_clipboard.cpp for
// "clipboard-manager").
void installStoreService(QtApp& app);
void installFileService(QtApp& app);
void installClipboardService(QtApp& app);
void installOpenerService(QtApp& app, bool linkHandling);
void installWindowService(QtApp& app);
void installEventService(QtApp& app);
void installAppService(QtApp& app);
void installProcessService(QtApp& app);
void installUpdaterService(QtApp& app);

// The program's file as it was at start (an update may replace it since).
const QString& programPath();

// Restarts the program: the single-instance guard is closed first, so the new process becomes
// the one running instance; this process then ends.
Status restartProgram(QtApp& app);  // returns an error when it failed, success when a restart is already under way

}  // namespace sv::shell::qt

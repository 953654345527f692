#pragma once
// Helpers shared by the Qt side of the shell's services.

#include <string>

#include "common/result.h"
#include "shell/arguments.h"
#include "shell/qt/app.h"
#include "shell/shell.h"

class QObject;
class QString;
class QWebEngineProfile;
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

// The window that made the call.
ShellView* viewOf(const std::string& label);

// The web engine's profile, with its files outside the local data folder that the file service
// may reach (in memory when no such folder can be found).
QWebEngineProfile* createEngineProfile(const std::string& identifier, QObject* parent);

// Registration of each service's commands (one file each: services_<service>.cpp; the store's
// and the file service's in services_files.cpp).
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

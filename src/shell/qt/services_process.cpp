// plugin:process: the restart of the program.

#include <dirent.h>
#include <fcntl.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <cstdlib>

#include "shell/qt/services_common.h"
#include "shell/qt/single_instance.h"

namespace sv::shell::qt {

namespace {

void closeOnExec() {
  if (DIR* fds = ::opendir("/proc/self/fd")) {
    const int own = ::dirfd(fds);
    while (dirent* entry = ::readdir(fds)) {
      const int fd = std::atoi(entry->d_name);
      if (fd > 2 && fd != own) ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
    }
    ::closedir(fds);
  }
}

}  // namespace

// Captured at start: after an update replaced the file, the running image's own link names a
// deleted file.
const QString& programPath() {
  static QString path = QCoreApplication::applicationFilePath();
  return path;
}

Status restartProgram(QtApp& app) {
  // The page asks for a restart after an install that restarts by itself: one new process only.
  static bool restarting = false;
  if (restarting) return Status();
  const QString program = programPath();
  if (!QFileInfo(program).isExecutable())
    return error("the program file " + program.toStdString() + " cannot be run");
  // The new process must find no running instance to hand over to: the guard stops listening
  // while it starts, and listens again when it could not be started, so that this process stays
  // the one running instance.
  const auto guards = qApp->findChildren<SingleInstance*>(Qt::FindDirectChildrenOnly);
  for (SingleInstance* guard : guards) guard->suspend();
  // Nothing this process holds open (sockets of the web engine and its debugging port, files)
  // may live on in the new one; this process ends right after the start. When the start fails
  // the marks stay: this process hands no descriptor to a child by inheritance.
  closeOnExec();
  QProcess next;
  next.setProgram(program);
  next.setArguments(QCoreApplication::arguments().mid(1));
  next.setWorkingDirectory(QDir::currentPath());
  if (!next.startDetached()) {
    std::string why = "the program could not be started again: " + next.errorString().toStdString();
    for (SingleInstance* guard : guards) {
      if (QString lost; !guard->resume(lost))
        why += "; a second launch now starts a second instance: " + lost.toStdString();
    }
    return error(why);
  }
  restarting = true;
  app.exit(0);
  return error("the program did not end");  // exit never returns
}

void installProcessService(QtApp& app) {
  (void)programPath();
  app.addService("plugin:process|restart", [](QtApp& a, Invocation call) {
    auto restarted = restartProgram(a);
    answer(call, restarted);  // a failure, or a restart already under way
  });
}

}  // namespace sv::shell::qt

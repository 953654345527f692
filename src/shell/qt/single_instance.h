#pragma once
// One running instance per user: a local socket in the user's runtime folder. A second launch
// hands its arguments and working directory over and ends; a socket left by a killed instance
// (connection refused) is removed and taken over.

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QLocalServer;

namespace sv::shell::qt {

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  using Handler = std::function<void(QStringList args, QString cwd)>;

  enum class Outcome { Primary, HandedOver, Failed };

  // Becomes the running instance, or hands args and cwd to the one that runs.
  // `error` tells why on Failed.
  static Outcome acquire(const QString& identifier, const QStringList& args, const QString& cwd,
                         std::unique_ptr<SingleInstance>& self, QString& error);

  // The socket's folder: $XDG_RUNTIME_DIR, else a 0700 folder of our own under the temp folder.
  static QString socketPath(const QString& identifier, QString& error);

  void setHandler(Handler handler) { handler_ = std::move(handler); }

  // Stops listening (the socket goes), so that a program started now becomes the running
  // instance; `resume` listens again when that program could not be started.
  void suspend();
  bool resume(QString& error);

 private:
  SingleInstance(QLocalServer* server, QString path);
  void onConnection();

  QLocalServer* server_;
  QString path_;
  Handler handler_;
};

}  // namespace sv::shell::qt

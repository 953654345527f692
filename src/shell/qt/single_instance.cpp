/*
 * Decides at launch whether this process becomes the running instance or passes its arguments on,
 * then serves later launches. acquire first connects to the socket as a client and listens on it
 * only when nobody accepts. The exchange is one line of JSON from the newcomer and a short reply
 * from onConnection, which then calls handler_. The handler must be set before the event loop
 * delivers connections, since a message without one is acknowledged and dropped.
 */
#include "shell/qt/single_instance.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>

namespace sv::shell::qt {

namespace {

constexpr int kConnectMs = 2000;
constexpr int kAckMs = 5000;
// Measured on unread bytes, so a sender that never ends its line is cut off after 1 MiB.
constexpr qint64 kMaxMessage = 1 << 20;

// A folder that only this user can enter: ours, not a link, mode 0700.
bool privateFolder(const QString& path, QString& error) {
  const QByteArray p = QFile::encodeName(path);
  if (::mkdir(p.constData(), 0700) != 0 && errno != EEXIST) {
    error = QStringLiteral("cannot create %1: %2").arg(path, QString::fromLocal8Bit(strerror(errno)));
    return false;
  }
  struct stat st {};
  // lstat does not follow a link, so a link fails S_ISDIR. The mask refuses group and other bits:
  // 0755 & 077 leaves 055, while 0700 leaves 0. A folder that already existed must pass too.
  if (::lstat(p.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
      (st.st_mode & 077) != 0) {
    error = QStringLiteral("%1 is not a private folder of this user").arg(path);
    return false;
  }
  return true;
}

bool peerIsSameUser(QLocalSocket* socket) {
  struct ucred cred {};
  socklen_t len = sizeof cred;
  const int fd = int(socket->socketDescriptor());
  // The kernel supplies these credentials; nothing the peer writes can change them.
  if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  return cred.uid == ::getuid();
}

}  // namespace

QString SingleInstance::socketPath(const QString& identifier, QString& error) {
  QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
  struct stat st {};
  if (base.isEmpty() || ::stat(QFile::encodeName(base).constData(), &st) != 0 || st.st_uid != ::getuid()) {
    // The uid keeps users apart in a shared temp folder: "app" for uid 1000 gives app-1000.
    base = QDir::tempPath() + QStringLiteral("/%1-%2").arg(identifier).arg(::getuid());
    if (!privateFolder(base, error)) return {};
    return base + QStringLiteral("/instance.sock");
  }
  const QString folder = base + QLatin1Char('/') + identifier;
  if (!privateFolder(folder, error)) return {};
  return folder + QStringLiteral("/instance.sock");
}

SingleInstance::SingleInstance(QLocalServer* server, QString path) : server_(server), path_(std::move(path)) {
  server_->setParent(this);
  connect(server_, &QLocalServer::newConnection, this, [this] {
    while (server_->hasPendingConnections()) onConnection();
  });
}

void SingleInstance::suspend() { server_->close(); }

bool SingleInstance::resume(QString& error) {
  // Listening on a server that already listens would fail, so a resume without a suspend counts as
  // success.
  if (server_->isListening() || server_->listen(path_)) return true;
  error = server_->errorString();
  return false;
}

void SingleInstance::onConnection() {
  QLocalSocket* socket = server_->nextPendingConnection();
  if (!socket) return;
  // Connected before the uid check, because abort relies on it to free the socket.
  connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
  if (!peerIsSameUser(socket)) {
    socket->abort();
    return;
  }
  connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
    if (socket->bytesAvailable() > kMaxMessage) {
      socket->abort();
      return;
    }
    // A partial line stays buffered until the next readyRead.
    if (!socket->canReadLine()) return;
    const QJsonObject message = QJsonDocument::fromJson(socket->readLine()).object();
    // Replies before the handler runs, so a slow handler does not hold up the waiting launch.
    socket->write("ok\n");
    socket->flush();
    QStringList args;
    for (const auto& a : message.value(QStringLiteral("args")).toArray()) args << a.toString();
    const QString cwd = message.value(QStringLiteral("cwd")).toString();
    if (handler_) handler_(args, cwd);
  });
}

SingleInstance::Outcome SingleInstance::acquire(const QString& identifier, const QStringList& args,
                                                const QString& cwd, std::unique_ptr<SingleInstance>& self,
                                                QString& error) {
  const QString path = socketPath(identifier, error);
  if (path.isEmpty()) return Outcome::Failed;

  // Two tries: a rival that starts at the same moment may take the name between our steps.
  for (int attempt = 0; attempt < 2; ++attempt) {
    QLocalSocket client;
    client.connectToServer(path);
    if (client.waitForConnected(kConnectMs)) {
      QJsonArray list;
      for (const auto& a : args) list.append(a);
      QJsonObject message{{QStringLiteral("args"), list}, {QStringLiteral("cwd"), cwd}};
      // Compact JSON contains no raw newline, so the one added here marks the message's end for
      // canReadLine.
      client.write(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n');
      client.waitForBytesWritten(kConnectMs);
      // The answer only tells that the message was read; a busy instance still got it.
      client.waitForReadyRead(kAckMs);
      client.disconnectFromServer();
      return Outcome::HandedOver;
    }
    // Refused: the socket file outlived its instance. Not found: nobody runs.
    if (client.error() == QLocalSocket::ConnectionRefusedError) QLocalServer::removeServer(path);

    auto* server = new QLocalServer();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (server->listen(path)) {
      self.reset(new SingleInstance(server, path));
      return Outcome::Primary;
    }
    // If a rival began listening first, the next try connects to it and hands over.
    error = server->errorString();
    delete server;
  }
  return Outcome::Failed;
}

}  // namespace sv::shell::qt

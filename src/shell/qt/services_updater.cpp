// plugin:updater: the release document, the download with progress, and the
// signed replacement of the program's own executable.

#include <QCoreApplication>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>

#include "build_settings.h"
#include "shell/qt/services_common.h"
#include "shell/services/updater.h"

namespace sv::shell::qt {

namespace {

constexpr char kDefaultProgressEvent[] = "updater-download-progress";
constexpr int kTransferTimeoutMs = SOTTOVOX_TEST_BUILD ? 5000 : 30000;  // without a byte moving
// The most one download may bring (see DownloadLimit). The test build's cap is reached in a
// moment and still holds the test build's own program, which its tests install as an update.
constexpr uint64_t kDownloadCap = SOTTOVOX_TEST_BUILD ? uint64_t(128) << 20 : services::kDownloadCap;
// What the network side may hold before the body is taken from it.
constexpr qint64 kReadBufferBytes = qint64(1) << 20;

struct UpdaterState {
  QNetworkAccessManager* network = nullptr;
  uint64_t nextId = 0;
  std::map<uint64_t, services::UpdateInfo> found;
  std::map<uint64_t, std::string> downloaded;  // verified bytes
};

Result<uint64_t> updateId(const UpdaterState& state, const Invocation& call) {
  if (auto rid = argsOf(call).unsignedIfAny("rid")) {
    const uint64_t id = *rid;
    if (state.found.count(id)) return id;
    return error("no update with the id " + std::to_string(id) + " was found by a check");
  }
  if (state.found.empty()) return error("no update was found: check for one first");
  return state.found.rbegin()->first;
}

// GET with a transfer time limit and a size limit; `done` gets the whole body or the error text.
// The body is taken as it arrives, so the limit stops the transfer before it holds more than the
// limit; a transfer that breaks off after the answer's status is an error, never a short body.
void fetch(QNetworkAccessManager* network, const std::string& url,
           std::function<void(qint64 received, qint64 total)> progress,
           std::function<void(Result<std::string> body, int status)> done) {
  QNetworkRequest request(QUrl(QString::fromStdString(url)));
  request.setTransferTimeout(kTransferTimeoutMs);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  // Sizes count as sent: no compressed body that grows past the limit once unpacked.
  request.setRawHeader("Accept-Encoding", "identity");
  QNetworkReply* reply = network->get(request);
  reply->setReadBufferSize(kReadBufferBytes);
  struct Transfer {
    services::DownloadLimit limit{kDownloadCap};
    std::string body;
    std::optional<std::string> refused;  // why the limit stopped the transfer
  };
  auto transfer = std::make_shared<Transfer>();
  const auto refuse = [reply, transfer](Status verdict) {
    if (verdict) return false;
    transfer->refused = verdict.error();
    reply->abort();
    return true;
  };
  const auto take = [reply, transfer, refuse] {
    if (transfer->refused) return;
    const QByteArray part = reply->readAll();
    if (refuse(transfer->limit.accept(uint64_t(part.size())))) return;
    transfer->body.append(part.constData(), size_t(part.size()));
  };
  if (progress) QObject::connect(reply, &QNetworkReply::downloadProgress, reply, progress);
  QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, transfer, refuse] {
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (!transfer->refused && length.isValid()) refuse(transfer->limit.announce(length.toULongLong()));
  });
  QObject::connect(reply, &QNetworkReply::readyRead, reply, take);
  QObject::connect(reply, &QNetworkReply::finished, reply, [reply, transfer, take, done] {
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    take();  // what came after the last readyRead
    if (transfer->refused) return done(error(*transfer->refused), status);
    // Only the time limit cancels a transfer that the limit did not stop.
    const std::string reason = reply->error() == QNetworkReply::OperationCanceledError
                                   ? "nothing arrived for " + std::to_string(kTransferTimeoutMs / 1000) + " s"
                                   : reply->errorString().toStdString();
    if (reply->error() != QNetworkReply::NoError && status == 0) return done(error(reason), status);
    if (status < 200 || status > 299)
      return done(error("the server answered with status " + std::to_string(status)), status);
    const auto brokenOff =
        reply->error() == QNetworkReply::NoError ? std::nullopt : std::optional<std::string_view>(reason);
    if (auto complete = transfer->limit.finish(brokenOff); !complete) return done(error(complete.error()), status);
    done(std::move(transfer->body), status);
  });
}

void download(QtApp& app, std::shared_ptr<UpdaterState> state, Invocation call,
              std::function<void(Invocation)> then) {
  auto id = updateId(*state, call);
  if (!id) return answer(call, Status(Error{id.error()}));
  const services::UpdateInfo info = state->found.at(*id);
  if (auto allowed = services::checkTransport(info.url, SOTTOVOX_TEST_BUILD); !allowed)
    return answer(call, Status(Error{"Download failed: " + allowed.error()}));
  const std::string eventName = argsOf(call).textIfAny("progressEvent").value_or(kDefaultProgressEvent);
  const std::string label = call.windowLabel;
  auto last = std::make_shared<qint64>(-1);
  auto progress = [&app, label, eventName, last](qint64 received, qint64 total) {
    if (*last < 0) {
      (void)app.emitTo(
          label, eventName,
          json{{"event", "Started"}, {"data", {{"contentLength", total > 0 ? json(total) : json(nullptr)}}}});
      *last = 0;
    }
    if (received > *last) {
      (void)app.emitTo(label, eventName,
                       json{{"event", "Progress"}, {"data", {{"chunkLength", received - *last}}}});
      *last = received;
    }
  };
  fetch(state->network, info.url, progress,
        [&app, state, id = *id, info, label, eventName, call = std::move(call), then](
            Result<std::string> body, int) {
          if (!body) return answer(call, Status(Error{"Download failed: " + body.error()}));
          auto key = services::parsePublicKey(app.context().updater.pubkey);
          if (!key) return answer(call, Status(Error{key.error()}));
          // Nothing unsigned is kept: the bytes are verified before anything can install them.
          if (auto verified = services::verifySignature(*key, *body, info.signature); !verified)
            return answer(call, Status(Error{verified.error()}));
          state->downloaded[id] = std::move(*body);
          (void)app.emitTo(label, eventName, json{{"event", "Finished"}});
          if (then) return then(call);
          answer(call, Status());
        });
}

void install(QtApp& app, std::shared_ptr<UpdaterState> state, Invocation call) {
  auto id = updateId(*state, call);
  if (!id) return answer(call, Status(Error{id.error()}));
  auto bytes = state->downloaded.find(*id);
  if (bytes == state->downloaded.end())
    return answer(call, Status(Error{"the update has not been downloaded"}));
  auto key = services::parsePublicKey(app.context().updater.pubkey);
  if (!key) return answer(call, Status(Error{key.error()}));
  const std::string exe = programPath().toStdString();
  if (auto installed = services::installExecutable(*key, exe, bytes->second, state->found.at(*id).signature);
      !installed)
    return answer(call, Status(Error{"Installing the update failed: " + installed.error()}));
  answer(call, Status());
  // The answer goes out first; then the new program takes over.
  QTimer::singleShot(200, qApp, [&app] {
    auto restarted = restartProgram(app);
    if (!restarted)
      std::fprintf(stderr, "The update is installed but the program could not restart: %s\n",
                   restarted.error().c_str());
  });
}

}  // namespace

void installUpdaterService(QtApp& app) {
  (void)programPath();
  auto state = std::make_shared<UpdaterState>();
  state->network = new QNetworkAccessManager(qApp);

  app.addService("plugin:updater|check", [state](QtApp& a, Invocation call) {
    const services::UpdateChannel channel{a.context().updater.endpoints, a.context().updater.pubkey,
                                          a.context().version, SOTTOVOX_TEST_BUILD};
    const auto fetchDocument = [state](const std::string& url, auto done) { fetch(state->network, url, {}, done); };
    services::checkForUpdate(channel, fetchDocument,
                             [state, call = std::move(call)](Result<std::optional<services::UpdateInfo>> update) {
                               if (!update) return answer(call, Status(Error{update.error()}));
                               if (!update->has_value()) return call.respond(true, json(nullptr));
                               const uint64_t id = ++state->nextId;
                               state->found[id] = std::move(**update);
                               call.respond(true, services::updateAnswer(state->found[id], id));
                             });
  });
  app.addService("plugin:updater|download",
                 [state](QtApp& a, Invocation call) { download(a, state, std::move(call), {}); });
  app.addService("plugin:updater|install",
                 [state](QtApp& a, Invocation call) { install(a, state, std::move(call)); });
  app.addService("plugin:updater|download_and_install", [state](QtApp& a, Invocation call) {
    download(a, state, std::move(call), [&a, state](Invocation done) { install(a, state, std::move(done)); });
  });
}

}  // namespace sv::shell::qt

#include "shell/qt/pages.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <cstdio>

#include "config/embedded_pages.h"
#include "shell/services/page_files.h"

namespace sv::shell::qt {

void registerPageScheme() {
  QWebEngineUrlScheme scheme(kScheme);
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  // Secure: a secure context may ask for the microphone. CORS-enabled: module scripts load.
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
  QWebEngineUrlScheme::registerScheme(scheme);
}

QUrl pageUrl(const std::string& path) {
  QUrl url;
  url.setScheme(QString::fromLatin1(kScheme));
  url.setHost(QString::fromLatin1(kHost));
  url.setPath(QLatin1Char('/') +
              QString::fromStdString(path).remove(QRegularExpression(QStringLiteral("^/+"))));
  return url;
}

bool isOwnOrigin(const QUrl& url) {
  return url.scheme() == QLatin1String(kScheme) && url.host() == QLatin1String(kHost) && url.port() == -1 &&
         url.userInfo().isEmpty();
}

PageSchemeHandler::PageSchemeHandler(std::shared_ptr<const config::EmbeddedPages> pages, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), pages_(std::move(pages)) {}

void PageSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  const QUrl url = job->requestUrl();
  if (!isOwnOrigin(url) || !pages_) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  if (job->requestMethod() != "GET") {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
    return;
  }
  const auto key = config::resolvePagePath(*pages_, url.path().toStdString());
  const config::EmbeddedFile* file = key ? config::findPage(*pages_, *key) : nullptr;
  if (!file) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  auto bytes = services::brotliDecompress(file->brotli, file->size);
  if (!bytes) {
    std::fprintf(stderr, "Page %s: %s\n", file->path.c_str(), bytes.error().c_str());
    job->fail(QWebEngineUrlRequestJob::RequestFailed);
    return;
  }
  auto* buffer = new QBuffer(job);
  buffer->setData(QByteArray::fromStdString(*bytes));
  job->reply(QByteArray::fromStdString(services::mimeTypeOf(file->path)), buffer);
}

ShellPage::ShellPage(QWebEngineProfile* profile, QString label, QObject* parent)
    : QWebEnginePage(profile, parent), label_(std::move(label)) {
  // A global hotkey is no user gesture, and the level meter needs a running AudioContext.
  settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
  settings()->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
  settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  connect(this, &QWebEnginePage::featurePermissionRequested, this, &ShellPage::onPermission);
}

void ShellPage::onPermission(const QUrl& origin, Feature feature) {
  // The overlay records dictations; the settings window tests the microphone (onboarding, Recording
  // page). Audio only, and only for the program's own pages.
  const bool recorder = label_ == QLatin1String("main") || label_ == QLatin1String("settings");
  const bool grant = feature == MediaAudioCapture && recorder && isOwnOrigin(origin) && isOwnOrigin(url());
  setFeaturePermission(origin, feature, grant ? PermissionGrantedByUser : PermissionDeniedByUser);
}

bool ShellPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) {
  if (isOwnOrigin(url)) return true;
  // Empty frames of our own page may exist; nothing else is loaded into a window.
  if (!isMainFrame &&
      (url == QUrl(QStringLiteral("about:blank")) || url == QUrl(QStringLiteral("about:srcdoc"))))
    return true;
  return false;
}

QWebEnginePage* ShellPage::createWindow(WebWindowType) { return nullptr; }

void ShellPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                         int line, const QString& source) {
  // Page errors reach standard error so that a broken page is visible in a terminal and in tests.
  if (level == ErrorMessageLevel)
    std::fprintf(stderr, "[%s] %s (%s:%d)\n", qPrintable(label_), qPrintable(message), qPrintable(source),
                 line);
}

}  // namespace sv::shell::qt

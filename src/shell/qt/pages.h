#pragma once
// The program's own origin: the scheme that serves the embedded pages, and the page class that
// keeps every window on that origin.

#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineUrlSchemeHandler>
#include <memory>
#include <string>

#include "config/application_context.h"

namespace sv::shell::qt {

inline constexpr char kScheme[] = "sottovox";
inline constexpr char kHost[] = "localhost";

// Must run before the QApplication exists.
void registerPageScheme();

QUrl pageUrl(const std::string& path);
bool isOwnOrigin(const QUrl& url);

// Serves the embedded pages, unpacking each file per request.
class PageSchemeHandler : public QWebEngineUrlSchemeHandler {
 public:
  PageSchemeHandler(std::shared_ptr<const config::EmbeddedPages> pages, QObject* parent);
  void requestStarted(QWebEngineUrlRequestJob* job) override;

 private:
  std::shared_ptr<const config::EmbeddedPages> pages_;
};

// A window's page: stays on our origin, opens no new windows, and grants the microphone only to
// the overlay's own page.
class ShellPage : public QWebEnginePage {
 public:
  ShellPage(QWebEngineProfile* profile, QString label, QObject* parent);

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
  QWebEnginePage* createWindow(WebWindowType type) override;
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                const QString& source) override;

 private:
  void onPermission(const QUrl& origin, Feature feature);
  QString label_;
};

}  // namespace sv::shell::qt

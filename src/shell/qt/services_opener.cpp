// The URL opener: its scope, the system's default handler, and the link handler in every page.

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <cstdlib>

#include "build_settings.h"
#include "shell/qt/services_common.h"
#include "shell/qt/services_install.h"
#include "shell/qt/services_link_script.h"
#include "shell/services/opener.h"

namespace sv::shell::qt {

namespace {

Status launchWithSystemHandler(const std::string& url) {
#if SOTTOVOX_TEST_BUILD
  // The test build records the addresses instead when asked to, so no test opens a browser.
  if (const char* record = std::getenv("SOTTOVOX_OPENER_RECORD"); record && *record) {
    QFile file(QString::fromLocal8Bit(record));
    if (!file.open(QIODevice::Append | QIODevice::WriteOnly))
      return error("cannot record the address in " + std::string(record));
    file.write(QByteArray::fromStdString(url + "\n"));
    return {};
  }
#endif
  // The address is one argument of the handler: nothing in it is read by a shell.
  if (!QProcess::startDetached(QStringLiteral("xdg-open"), {QString::fromStdString(url)}))
    return error("the system's handler for addresses (xdg-open) could not be started");
  return {};
}

}  // namespace

void installOpenerService(QtApp& app, bool linkHandling) {
  auto scope = std::make_shared<services::UrlScope>(app.context().permissions.openerAllow);
  app.addService("plugin:opener|open_url", [scope](QtApp&, Invocation call) {
    const ArgumentReader args = argsOf(call);
    auto url = args.text("url");
    if (!url) return answer(call, Status(Error{url.error()}));
    answer(call, services::openUrl(*scope, launchWithSystemHandler, *url, args.textIfAny("with")));
  });

  if (!linkHandling) return;
  // The windows exist and their first documents are not created yet: the script runs in each.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* view = dynamic_cast<ShellView*>(w);
    if (!view || !view->page()) continue;
    QWebEngineScript script;
    script.setName(QStringLiteral("sottovox-links"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(QString::fromUtf8(kLinkHandlerScript));
    view->page()->scripts().insert(script);
  }
}

}  // namespace sv::shell::qt

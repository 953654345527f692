#include <QApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

#include "app/rendering.h"
#include "shell/qt/app.h"
#include "shell/qt/ending.h"
#include "shell/qt/pages.h"
#include "shell/qt/qt_shell.h"
#include "shell/qt/services_install.h"
#include "shell/qt/single_instance.h"

namespace sv::shell::qt {

namespace {

[[noreturn]] void fatalSetup(const std::string& message) {
  std::fprintf(stderr, "Failed to setup app: %s\n", message.c_str());
  std::fflush(nullptr);
  std::_Exit(101);
}

class QtBuilder : public Builder {
 public:
  QtBuilder(int argc, char** argv, platform::Platform platform, std::function<void()> toolkitUp)
      : argc_(argc), argv_(argv), platform_(std::move(platform)), toolkitUp_(std::move(toolkitUp)) {}

  void manage(std::type_index type, std::shared_ptr<void> value) override { state_[type] = std::move(value); }
  void installSingleInstance(SecondInstanceHandler handler) override { secondInstance_ = std::move(handler); }
  // Each service records its installation; its commands are registered once the windows exist.
  void installStore() override { services_.push_back("store"); }
  void installHotkeys(AppShortcutHandler handler) override {
    services_.push_back("global-shortcut");
    shortcuts_ = std::move(handler);
  }
  void installClipboard() override { services_.push_back("clipboard-manager"); }
  void installFiles() override { services_.push_back("fs"); }
  void installUpdater() override { services_.push_back("updater"); }
  void installProcess() override { services_.push_back("process"); }
  void installOpener(bool linkHandling) override {
    services_.push_back("opener");
    openerLinks_ = linkHandling;
  }
  void onWindowEvent(WindowEventHandler handler) override { windowEvents_ = std::move(handler); }
  void setup(SetupHook hook) override { setup_ = std::move(hook); }
  void invokeHandler(CommandHandler handler) override { commands_ = std::move(handler); }

  Error run(config::ApplicationContext context) override;

 private:
  int argc_;
  char** argv_;
  platform::Platform platform_;
  std::function<void()> toolkitUp_;
  std::map<std::type_index, std::shared_ptr<void>> state_;
  SecondInstanceHandler secondInstance_;
  AppShortcutHandler shortcuts_;
  WindowEventHandler windowEvents_;
  SetupHook setup_;
  CommandHandler commands_;
  std::vector<std::string> services_;
  bool openerLinks_ = false;
};

// The name of the OpenGL renderer (GL_RENDERER) of this display. The web engine makes its shared
// context as the application starts: asked through that one, the check costs next to nothing;
// without it a context of its own is made.
Result<std::string> openGlRenderer() {
  QOpenGLContext* context = QOpenGLContext::globalShareContext();
  std::unique_ptr<QOpenGLContext> own;
  if (!context) {
    own = std::make_unique<QOpenGLContext>();
    if (!own->create()) return error("no OpenGL context could be created");
    context = own.get();
  }
  QOffscreenSurface surface;
  surface.setFormat(context->format());
  surface.create();
  if (!surface.isValid() || !context->makeCurrent(&surface))
    return error("the OpenGL context could not be made current");
  const auto* name = reinterpret_cast<const char*>(context->functions()->glGetString(GL_RENDERER));
  std::string renderer = name ? name : "";
  context->doneCurrent();
  if (renderer.empty()) return error("the OpenGL context names no renderer");
  return renderer;
}

// Chooses how the web views are composited, once: before the first window and the web engine's
// profile exist, since the scene graph's backend and the engine's use of the GPU are fixed then.
void chooseRendering() {
  const QByteArray forced = qgetenv(app::kRenderingVariable);
  const app::RenderingChoice choice = app::chooseRenderingPath(
      forced.isNull() ? std::nullopt : std::optional<std::string>(forced.toStdString()), openGlRenderer);
  QQuickWindow::setGraphicsApi(choice.path == app::RenderingPath::Software ? QSGRendererInterface::Software
                                                                          : QSGRendererInterface::OpenGL);
  std::fprintf(stderr, "%s\n", app::renderingLogLine(choice).c_str());
}

// Qt WebEngine reports its whole set-up (GL type, surface, every engine switch) as info lines at
// each start; that stays out of standard error unless the user has logging rules of their own,
// which then apply exactly as written.
void quietEngineReport() {
  if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES") && qEnvironmentVariableIsEmpty("QT_LOGGING_CONF") &&
      QStandardPaths::locate(QStandardPaths::GenericConfigLocation, "QtProject/qtlogging.ini").isEmpty())
    QLoggingCategory::setFilterRules("qt.webenginecontext.info=false");
}

Error QtBuilder::run(config::ApplicationContext context) {
  quietEngineReport();
  registerPageScheme();
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QCoreApplication::setApplicationName(QString::fromStdString(context.identifier));
  QCoreApplication::setApplicationVersion(QString::fromStdString(context.version));
  // Lives until the process ends; the process never returns from here.
  auto* application = new QApplication(argc_, argv_);
  QApplication::setQuitOnLastWindowClosed(false);
  if (toolkitUp_) toolkitUp_();
  // The OpenGL check needs the application; the choice still comes before any window.
  chooseRendering();

  std::unique_ptr<SingleInstance> guard;
  if (secondInstance_) {
    QString why;
    const auto outcome =
        SingleInstance::acquire(QString::fromStdString(context.identifier), QCoreApplication::arguments(),
                                QDir::currentPath(), guard, why);
    if (outcome == SingleInstance::Outcome::HandedOver) {
      std::fflush(nullptr);
      std::_Exit(0);
    }
    if (outcome == SingleInstance::Outcome::Failed)
      return error("the single-instance guard failed: " + why.toStdString());
  }

  auto* app = new QtApp(std::move(context), std::move(platform_), std::move(state_));
  app->setWindowEventHandler(std::move(windowEvents_));
  app->setCommandHandler(std::move(commands_));
  if (guard) {
    guard->setHandler([app, handler = std::move(secondInstance_)](QStringList args, QString cwd) {
      std::vector<std::string> list;
      for (const auto& a : args) list.push_back(a.toStdString());
      handler(*app, std::move(list), cwd.toStdString());
    });
    guard.release()->setParent(application);
  }
  if (shortcuts_ && app->platform().hotkeys) {
    app->platform().hotkeys->setHandler(
        [app, handler = shortcuts_](const platform::Hotkey& h, platform::ShortcutState s) {
          handler(*app, h, s);
        });
  }

  // When the loop is ready: the windows in their order, then the start-up hook.
  QTimer::singleShot(0, application,
                     [app, hook = std::move(setup_), services = services_, links = openerLinks_] {
                       if (auto created = app->createWindows(); !created) fatalSetup(created.error());
                       // The web engine has started with the windows' pages and set its own
                       // signal handling: ours goes on top.
                       endOnSignals(*app);
                       installServices(*app, services, links);
                       app->loadPages();
                       if (hook) {
                         if (auto done = hook(*app); !done) fatalSetup(done.error());
                       }
                     });
  // The loop stops when the session manager ends the session: the same end as the tray's "Quit".
  endProcess(*app, QApplication::exec());
}

}  // namespace

void postToMain(std::function<void()> task) {
  // Before the application exists there is no loop to run the task: it is dropped.
  if (auto* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(app, std::move(task), Qt::QueuedConnection);
}

// The overlay page keeps running while its window is hidden (it waits its fixed delays there
// before typing, and hears the hotkey events); the engine must not slow its timers down the way
// a browser does for background tabs. Added to the engine's flags, keeping the user's own.
void keepHiddenPagesOnTime() {
  static const char* const kFlags[] = {"--disable-background-timer-throttling", "--disable-renderer-backgrounding",
                                       "--disable-backgrounding-occluded-windows"};
  QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  for (const char* flag : kFlags) {
    if (flags.contains(flag)) continue;
    if (!flags.isEmpty()) flags += ' ';
    flags += flag;
  }
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

std::unique_ptr<Builder> makeBuilder(int argc, char** argv, platform::Platform platform,
                                     std::function<void()> toolkitUp) {
  return std::make_unique<QtBuilder>(argc, argv, std::move(platform), std::move(toolkitUp));
}

}  // namespace sv::shell::qt

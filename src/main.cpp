// The composition root: the real platform layers, the Qt shell and the embedded pages, handed
// to the program's start-up.

#include <unistd.h>

#include <memory>

#include "app/run.h"
#include "embedded_pages_data.h"
#include "platform/platform.h"
#include "platform/secret/factory.h"
#include "platform/x11/factories_hotkeys.h"
#include "platform/x11/factories_insertion.h"
#include "platform/x11/factories_process.h"
#include "shell/qt/qt_shell.h"

int main(int argc, char** argv) {
  // Worker threads open display connections of their own: Xlib must know before any call.
  sv::x11::ensureThreads();
  // A worker thread that finds the display gone leaves the end to the main thread.
  sv::x11::setDisplayLostHandler([] { sv::shell::qt::postToMain(sv::x11::endForLostDisplay); });

  // The layers are made when start-up creates the builder, after it loaded the environment
  // files: they start threads, and the environment must not change under them (the engine's
  // flags go into it first).
  sv::app::run(sv::app::Startup{
      [argc, argv] {
        sv::shell::qt::keepHiddenPagesOnTime();
        // They live as long as the process: start-up never returns. A layer whose display
        // cannot be opened is null, and the commands that need it fail with their own text.
        static auto hotkeys = sv::x11::makeHotkeys(sv::shell::qt::postToMain);
        static auto monitors = sv::x11::makeMonitors();
        static auto keys = sv::x11::makeKeyState();
        static auto windows = sv::x11::makeDesktopWindows();
        static auto clipboard = sv::x11::makeClipboard();
        static auto sleeper = sv::x11::makeSleeper();
        static auto credentials = sv::secret::makeSecretServiceStore();

        sv::platform::Platform platform;
        platform.hotkeys = hotkeys.get();
        platform.monitors = monitors.get();
        platform.keys = keys.get();
        platform.windows = windows.get();
        platform.clipboard = clipboard.get();
        platform.sleeper = sleeper.get();
        platform.credentials = credentials.get();
        platform.newInputSimulator = sv::x11::makeInputSimulatorFactory();
        platform.ownPid = ::getpid();
        return sv::shell::qt::makeBuilder(argc, argv, platform, [] {
          // Qt's platform plugin put its own Xlib handlers in place when it connected.
          sv::x11::installHandlers();
          sv::x11::endExitWithoutTeardown();
        });
      },
      sv::generated::embeddedPages(),
  });
}

// The composition root: the real platform layers, the Qt shell and the embedded pages, handed
// to the program's start-up.

#include <unistd.h>

#include <memory>

#include "app/run.h"
#include "embedded_pages_data.h"
#include "platform/platform.h"
#include "platform/secret/factory.h"
#include "platform/x11/x11_base.h"
#include "shell/qt/qt_shell.h"

int main(int argc, char** argv) {
  // Worker threads open display connections of their own: Xlib must know before any call.
  sv::x11::ensureThreads();

  // The layers live as long as the process: start-up never returns.
  static std::unique_ptr<sv::platform::CredentialStore> credentials = sv::secret::makeSecretServiceStore();

  sv::platform::Platform platform;
  platform.credentials = credentials.get();
  platform.ownPid = ::getpid();

  sv::app::run(sv::app::Startup{
      [argc, argv, platform] { return sv::shell::qt::makeBuilder(argc, argv, platform); },
      sv::generated::embeddedPages(),
  });
}

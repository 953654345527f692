#include "shell/qt/ending.h"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QSocketNotifier>
#include <cstdio>
#include <cstdlib>

#include "shell/qt/app.h"
#include "shell/qt/single_instance.h"

namespace sv::shell::qt {

namespace {

int signalFds[2] = {-1, -1};
volatile sig_atomic_t ending = 0;

void onSignal(int signo) {
  if (ending) _exit(128 + signo);  // asked again while the end runs: the user wants it now
  ending = 1;
  const char byte = 1;
  [[maybe_unused]] ssize_t n = ::write(signalFds[1], &byte, 1);
}

// What the toolkit's own clipboard holds (text a page copied, a selection copied in a page)
// moves to the platform's clipboard, whose serving thread answers the manager while the main
// thread waits for it.
void takeOverToolkitClipboard(platform::Clipboard& clipboard) {
  QClipboard* own = QGuiApplication::clipboard();
  if (!own || !own->ownsClipboard()) return;
  const QMimeData* data = own->mimeData(QClipboard::Clipboard);
  if (!data) return;
  if (data->hasText()) {
    (void)clipboard.writeText(data->text().toStdString());
  } else if (data->hasImage()) {
    const QImage image = qvariant_cast<QImage>(data->imageData()).convertToFormat(QImage::Format_RGBA8888);
    if (image.isNull()) return;
    platform::ClipboardImage copy{uint32_t(image.width()), uint32_t(image.height()), {}};
    copy.rgba.reserve(size_t(image.width()) * image.height() * 4);
    for (int y = 0; y < image.height(); ++y) {
      const uchar* row = image.constScanLine(y);
      copy.rgba.insert(copy.rgba.end(), row, row + size_t(image.width()) * 4);
    }
    (void)clipboard.writeImage(copy);
  }
}

void handOverClipboard(QtApp& app) {
  platform::Clipboard* clipboard = app.platform().clipboard;
  if (!clipboard) return;
  takeOverToolkitClipboard(*clipboard);
  if (auto handed = clipboard->handOver(kClipboardHandOverLimit); !handed)
    std::fprintf(stderr, "The clipboard could not be handed to the clipboard manager: %s\n", handed.error().c_str());
}

}  // namespace

void endProcess(QtApp& app, int code) {
  ending = 1;
  // A second launch from now on starts a new instance instead of handing over to this one.
  for (SingleInstance* guard : qApp->findChildren<SingleInstance*>(Qt::FindDirectChildrenOnly)) delete guard;
  handOverClipboard(app);
  app.runExitHooks();  // saves the pages asked for land first
  std::fflush(nullptr);
  std::_Exit(code);
}

void endOnSignals(QtApp& app) {
  if (signalFds[0] >= 0) return;
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalFds) != 0) {
    std::perror("The signal handlers could not be set up");
    return;
  }
  auto* notifier = new QSocketNotifier(signalFds[0], QSocketNotifier::Read, qApp);
  QObject::connect(notifier, &QSocketNotifier::activated, qApp, [&app] { endProcess(app, 0); });
  struct sigaction action {};
  action.sa_handler = &onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signo : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signo, &action, nullptr);
}

}  // namespace sv::shell::qt

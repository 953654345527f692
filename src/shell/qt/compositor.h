#pragma once
// Whether a compositing manager runs on the application's screen: the owner of the selection
// _NET_WM_CM_S<screen>. Without one, the X server shows a translucent window's pixels as they are,
// unblended, so a window that is transparent where its page draws nothing must leave those parts
// out of its shape. Changes arrive as XFixes selection events on a connection of its own: no
// polling.

#include <QObject>

namespace sv::shell::qt {

class CompositorWatch : public QObject {
  Q_OBJECT

 public:
  // The one watch of the application, made on first use on the main thread.
  static CompositorWatch& instance();

  bool running() const { return running_; }

 signals:
  void changed(bool running);

 private:
  CompositorWatch();
  void readEvents();
  void recheck();

  void* display_ = nullptr;  // the watch's own ::Display
  unsigned long selection_ = 0;
  int eventBase_ = -1;
  bool running_ = false;
};

}  // namespace sv::shell::qt

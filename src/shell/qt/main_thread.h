#pragma once
// Work handed to the main thread, where every widget lives: at once and waiting for it, or queued.

#include <QApplication>
#include <QThread>
#include <functional>
#include <optional>
#include <utility>

namespace sv::shell::qt {

inline bool onMainThread() { return QThread::currentThread() == qApp->thread(); }

// Runs widget work on the main thread; the callers of worker threads wait for it. The main
// thread never waits for a worker, so this cannot deadlock.
template <class F>
auto onMain(F&& f) -> decltype(f()) {
  if (onMainThread()) return f();
  std::optional<decltype(f())> out;
  QMetaObject::invokeMethod(
      qApp, [&] { out.emplace(f()); }, Qt::BlockingQueuedConnection);
  return std::move(*out);
}

inline void post(std::function<void()> fn) { QMetaObject::invokeMethod(qApp, std::move(fn), Qt::QueuedConnection); }

}  // namespace sv::shell::qt

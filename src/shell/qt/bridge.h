#pragma once
// The object that a window's page reaches over Qt WebChannel as "bridge": command calls with a
// call id and JSON text, their answers, broadcasts from the page, and events to the page; and
// the one answer each call gets.

#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <string>

#include "shell/shell.h"

namespace sv::shell::qt {

class QtApp;
class ShellView;

class Bridge : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString label READ label CONSTANT)

 public:
  Bridge(QtApp& app, ShellView& view);
  QString label() const;

 public slots:
  void invoke(int callId, const QString& name, const QString& argsJson);
  void emitEvent(const QString& name, const QString& payloadJson);

 signals:
  void answered(int callId, bool ok, const QString& resultJson);
  void event(const QString& name, const QString& payloadJson);

 private:
  bool fromOwnPage() const;
  QtApp& app_;
  ShellView& view_;
};

// JSON text for the pages; text that is not UTF-8 is replaced, never thrown on.
std::string dumpJson(const json& value);

// Takes exactly one answer for one page call, from any thread; a call that nobody answers is
// answered with an error when its last handle goes away, so no page promise waits forever.
class PendingCall {
 public:
  PendingCall(QPointer<Bridge> bridge, int callId, std::string name)
      : bridge_(std::move(bridge)), callId_(callId), name_(std::move(name)) {}
  ~PendingCall() {
    if (!done_.load()) answer(false, json("Command " + name_ + " ended without an answer"));
  }
  void answer(bool ok, json value);

 private:
  QPointer<Bridge> bridge_;
  int callId_;
  std::string name_;
  std::atomic<bool> done_{false};
};

}  // namespace sv::shell::qt

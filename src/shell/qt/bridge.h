#pragma once
// The object that a window's page reaches over Qt WebChannel as "bridge": command calls with a
// call id and JSON text, their answers, broadcasts from the page, and events to the page.

#include <QObject>
#include <QString>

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

}  // namespace sv::shell::qt

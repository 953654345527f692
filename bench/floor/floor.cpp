// The engine floor: the least a Qt WebEngine program does to show what Sottovox shows, so that
// the benchmarks can set the program's figures beside the engine's own.
//
//   floor pages      three views on a custom scheme, as the program makes its windows at start: a
//                    transparent, frameless 440x560 one and a 520x380 one hidden, a 900x700 one shown
//   floor animated   one transparent, frameless 440x560 window shown, whose 80x40 canvas is drawn
//                    anew at every animation frame
//
// SOTTOVOX_RENDERING=software|opengl picks Qt's scene-graph backend, as in the program.
#include <QApplication>
#include <QBuffer>
#include <QQuickWindow>
#include <QWebEngineProfile>
#include <QWebEnginePage>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>
#include <cstdio>

namespace {

const char kPage[] = R"(<!doctype html>
<html><head><meta charset="utf-8"><title>floor</title></head>
<body style="margin:0;background:transparent;color:#fff;font-family:sans-serif">
<div id="box"><canvas id="c" width="80" height="40" style="width:80px;height:40px"></canvas><span>Ready...</span></div>
<script>
if (location.hash === '#animated') {
  const ctx = document.getElementById('c').getContext('2d');
  const draw = (t) => {
    ctx.clearRect(0, 0, 80, 40);
    ctx.beginPath();
    for (let x = 0; x < 80; x++) ctx.lineTo(x, 20 + Math.sin(x / 8 + t / 200) * 12);
    ctx.strokeStyle = 'rgba(0, 255, 255, 1)';
    ctx.lineWidth = 3;
    ctx.shadowBlur = 12;
    ctx.shadowColor = 'rgba(0, 255, 255, 1)';
    ctx.stroke();
    requestAnimationFrame(draw);
  };
  requestAnimationFrame(draw);
}
</script></body></html>)";

class Handler : public QWebEngineUrlSchemeHandler {
 public:
  using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
  void requestStarted(QWebEngineUrlRequestJob* job) override {
    auto* buffer = new QBuffer(job);
    buffer->setData(kPage);
    job->reply("text/html", buffer);
  }
};

QWebEngineView* view(QWebEngineProfile* profile, int w, int h, bool transparent, const char* role) {
  auto* v = new QWebEngineView;
  v->setWindowRole(QString::fromLatin1(role));
  if (transparent) {
    v->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    v->setAttribute(Qt::WA_TranslucentBackground);
  }
  v->setPage(new QWebEnginePage(profile, v));
  if (transparent) v->page()->setBackgroundColor(Qt::transparent);
  v->resize(w, h);
  v->winId();
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  const QByteArray path = qgetenv("SOTTOVOX_RENDERING");
  QQuickWindow::setGraphicsApi(path == "software" ? QSGRendererInterface::Software : QSGRendererInterface::OpenGL);
  QWebEngineUrlScheme scheme("floor");
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
  QWebEngineUrlScheme::registerScheme(scheme);
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  const bool animated = argc > 1 && QByteArray(argv[1]) == "animated";

  auto* profile = new QWebEngineProfile(QStringLiteral("floor"), &app);
  profile->installUrlSchemeHandler("floor", new Handler(profile));
  if (animated) {
    QWebEngineView* overlay = view(profile, 440, 560, true, "main");
    overlay->load(QUrl(QStringLiteral("floor://pages/index.html#animated")));
    overlay->show();
  } else {
    QWebEngineView* views[] = {view(profile, 440, 560, true, "main"), view(profile, 900, 700, false, "settings"),
                               view(profile, 520, 380, false, "answer")};
    views[1]->show();
    for (QWebEngineView* v : views) v->load(QUrl(QStringLiteral("floor://pages/index.html")));
  }
  return app.exec();
}

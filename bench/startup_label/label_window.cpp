// The start-up baseline: a small Qt program of its own that shows a window of the main window's
// size with one label, and reports its first paint as bench_startup's configurator side does.
#include <QApplication>
#include <QLabel>
#include <QWidget>

#include "../first_paint.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  kv::bench::FirstPaint spy;
  QWidget window;
  window.setFixedSize(694, 484);
  (new QLabel(QStringLiteral("Begin"), &window))->move(16, 84);
  window.installEventFilter(&spy);
  window.show();
  return app.exec();
}

// The data map window on the full-size project (1024 + 1024 topics, 512 + 512 frames), each
// figure against a baseline measured in the same run:
//  (a) painting the map, the whole array in view, against a bare QWidget painting the same
//      number of rectangles (one per segment) into the same size (target ratio <= 2);
//  (b) the same with the picture zoomed in (8 pixels per byte), where segments carry labels;
//  (c) one zoom step (a wheel notch) with its repaint, in milliseconds against one frame at 60 Hz.
// Painting goes into an image of the widget's size (QWidget::render), so the figures do not
// depend on a screen. Each comparison runs as interleaved pairs after one unmeasured round; the
// figure that counts is the median of the per-pair ratios.
//
// Usage: bench_data_map [pairs]   (default 21)
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdio>
#include <vector>

#include "datamap/ui/map_window.h"
#include "project_maker.h"
#include "text/texts.h"
#include "spawn.h"

namespace {

using namespace kv;

// The baseline: a widget painting `count` filled rectangles spread over its width.
class Rects : public QWidget {
 public:
  explicit Rects(int count) : count_(count) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(Qt::darkBlue);
    const double w = double(width()) / count_;
    for (int i = 0; i < count_; ++i) {
      p.setBrush(i % 2 ? Qt::blue : Qt::cyan);
      p.drawRect(QRectF(i * w, (i % 12) * 20, std::max(1.0, w * 4), 18));
    }
  }

 private:
  int count_;
};

double paintMs(QWidget& w, QImage& image) {
  QElapsedTimer t;
  t.start();
  w.render(&image);
  return double(t.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const int pairs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 21;
  textTable().build();
  QTemporaryDir dir;
  kv::bench::makeProject(dir.path());
  QString error;
  std::optional<DataMap> map = mapProject(ProjectFiles::inFolder(dir.path()), textTable(), &error);
  if (!map) {
    std::fprintf(stderr, "the project does not compile: %s\n", qPrintable(error));
    return 1;
  }
  const int segments = int(map->segments.size());
  MapCanvas canvas(textTable());
  canvas.setMap(std::move(*map));
  canvas.resize(1000, int(canvas.sizeHint().height()));
  canvas.fitAll();
  Rects baseline(segments);
  baseline.resize(canvas.size());
  QImage image(canvas.size(), QImage::Format_ARGB32_Premultiplied);
  std::printf("full-size project: %d segments, picture %dx%d\n", segments, canvas.width(), canvas.height());

  auto compare = [&](const char* what, double target) {
    std::vector<double> ours, base;
    paintMs(canvas, image);
    paintMs(baseline, image);
    for (int i = 0; i < pairs; ++i) {
      ours.push_back(paintMs(canvas, image));
      base.push_back(paintMs(baseline, image));
    }
    std::printf("%-42s %7.2f ms  baseline %7.2f ms  median pair ratio %5.2f  (target <= %.0f)\n", what,
                kv::bench::median(ours), kv::bench::median(base), kv::bench::medianRatio(ours, base), target);
  };
  compare("(a) paint, whole array in view", 2);
  canvas.zoomAt(MapDrawing::kLabelWidth, 8 / canvas.view().pxPerByte);
  canvas.scrollTo(400);
  compare("(b) paint, 8 pixels per byte", 2);

  std::vector<double> zoom;
  canvas.fitAll();
  for (int i = 0; i < pairs; ++i) {
    QElapsedTimer t;
    t.start();
    canvas.zoomAt(MapDrawing::kLabelWidth + 400, i % 8 < 4 ? 1.25 : 0.8);
    canvas.render(&image);
    zoom.push_back(double(t.nsecsElapsed()) / 1e6);
  }
  std::printf("%-42s %7.2f ms  one frame  %7.2f ms  ratio %5.2f  (target <= 1)\n", "(c) one zoom step with its paint",
              kv::bench::median(zoom), 1000.0 / 60, kv::bench::median(zoom) / (1000.0 / 60));
  return 0;
}

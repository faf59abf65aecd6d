#pragma once
// A QTabWidget that draws its frame in short bands.
//
// Qt's raster engine hands every fill of more than about a hundred spans to the global thread
// pool and waits for it. The frame around the pages has two tall edges and, clipped by the
// opaque pages, no rectangle to fill at once, so each show handed a few dozen one-pixel-wide
// fills to other threads: more time in the hand-offs than in the pixels (about 1 ms a show of
// the topic window). Drawn band by band under a rectangle clip, the same pixels take one thread.
#include <QTabWidget>

namespace kv::look {

class TabPages : public QTabWidget {
 public:
  using QTabWidget::QTabWidget;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace kv::look

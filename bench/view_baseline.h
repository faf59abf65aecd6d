#pragma once
// What the table window benchmarks compare against: a bare QTableView over a plain model of
// texts, and showing a window until a widget of it first paints.
#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

namespace kv::bench {

// Plain model: rows of texts, nothing else.
class PlainModel : public QAbstractTableModel {
 public:
  PlainModel(std::vector<QStringList> rows, QStringList headers)
      : rows_(std::move(rows)), headers_(std::move(headers)) {}
  int rowCount(const QModelIndex& = {}) const override { return int(rows_.size()); }
  int columnCount(const QModelIndex& = {}) const override { return int(headers_.size()); }
  QVariant data(const QModelIndex& i, int role) const override {
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    return rows_[size_t(i.row())][i.column()];
  }
  QVariant headerData(int s, Qt::Orientation o, int role) const override {
    if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return headers_[s];
  }

 private:
  std::vector<QStringList> rows_;
  QStringList headers_;
};

class PaintSpy : public QObject {
 public:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Paint) painted = true;
    return QObject::eventFilter(o, e);
  }
  bool painted = false;
};

// Shows `w`, runs the event loop until `paintTarget` paints; returns the milliseconds. The window
// is hidden again afterwards (`hide` does it, when given, the way the program closes it).
inline double showUntilPaint(QWidget* w, QWidget* paintTarget, const std::function<void()>& hide = {}) {
  PaintSpy spy;
  paintTarget->installEventFilter(&spy);
  QElapsedTimer t;
  t.start();
  w->show();
  while (!spy.painted) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  const double ms = double(t.nsecsElapsed()) / 1e6;
  paintTarget->removeEventFilter(&spy);
  if (hide) hide();
  else w->hide();
  QCoreApplication::processEvents();
  return ms;
}

inline double timed(const std::function<void()>& f) {
  QElapsedTimer t;
  t.start();
  f();
  return double(t.nsecsElapsed()) / 1e6;
}

}  // namespace kv::bench

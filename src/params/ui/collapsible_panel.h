#pragma once
// A panel of the parameter window's panel group: a header with its caption and a chevron that
// collapses or expands it, and a content area below in which the window places its rows.
#include <QWidget>

class QToolButton;

namespace kv {

class CollapsiblePanel : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeaderHeight = 24;

  CollapsiblePanel(const QString& objectName, QWidget* parent);

  QWidget* content() const { return content_; }
  QToolButton* header() const { return header_; }
  void setHeading(const QString& text);

  bool isExpanded() const { return expanded_; }
  void setExpanded(bool on);
  // Height when expanded (header included); the panel's height follows its state.
  void setExpandedHeight(int h);
  int expandedHeight() const { return expandedHeight_; }

 signals:
  // The user clicked the header (only possible while the panel is enabled).
  void toggledByUser(bool expanded);

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void apply();
  QToolButton* header_;
  QWidget* content_;
  bool expanded_ = true;
  int expandedHeight_ = kHeaderHeight;
};

}  // namespace kv

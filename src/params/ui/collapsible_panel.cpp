/*
 * Draws one collapsible panel as a header button above a content widget. A header click flips the
 * expanded state, and apply() keeps the arrow, the visibility of the content and the panel's own
 * height in step with that state and with the expanded height the window sets. The panel only
 * resizes itself; the window stacks the panels again after each change.
 */
#include "params/ui/collapsible_panel.h"

#include <QToolButton>

#include "common/ui/look.h"

namespace kv {

CollapsiblePanel::CollapsiblePanel(const QString& objectName, QWidget* parent) : QWidget(parent) {
  setObjectName(objectName);
  header_ = new QToolButton(this);
  header_->setObjectName(objectName + QStringLiteral("_Header"));
  header_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  header_->setFont(look::font(12, true));
  header_->setAutoRaise(false);
  header_->setFocusPolicy(Qt::NoFocus);
  header_->setStyleSheet(
      QStringLiteral("QToolButton { text-align: left; padding-left: 6px; border: 1px solid #C8C4B0;"
                     " background: #E9E6D3; } QToolButton:disabled { color: #9A9A9A; background: #EFEDE2; }"));
  content_ = new QWidget(this);
  content_->setObjectName(objectName + QStringLiteral("_Content"));
  // Only a click emits toggledByUser. setExpanded called from code stays silent, so the window
  // relays out only on user toggles.
  connect(header_, &QToolButton::clicked, this, [this] {
    setExpanded(!expanded_);
    emit toggledByUser(expanded_);
  });
  apply();
}

void CollapsiblePanel::setHeading(const QString& text) { header_->setText(text); }

void CollapsiblePanel::setExpanded(bool on) {
  expanded_ = on;
  apply();
}

void CollapsiblePanel::setExpandedHeight(int h) {
  expandedHeight_ = h;
  apply();
}

void CollapsiblePanel::apply() {
  header_->setArrowType(expanded_ ? Qt::UpArrow : Qt::DownArrow);
  content_->setVisible(expanded_);
  // A collapsed panel is only its header; an expanded one is the height set by setExpandedHeight,
  // which includes the header.
  resize(width(), expanded_ ? expandedHeight_ : kHeaderHeight);
}

void CollapsiblePanel::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  header_->setGeometry(0, 0, width(), kHeaderHeight);
  // The content sits below the header even while hidden. A height smaller than the header clamps
  // to 0.
  content_->setGeometry(0, kHeaderHeight, width(), std::max(0, expandedHeight_ - kHeaderHeight));
}

}  // namespace kv

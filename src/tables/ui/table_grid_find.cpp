// Find: the search over the shown cells and the find bar over the grid.
#include "tables/ui/table_grid.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include "text/text_ids.h"
#include "text/texts.h"

namespace kv {

// Searches all rows over the shown columns, leaving out check box data columns, case-insensitively
// and wrapping round both ends; in the row-hint column the row's hint matches too. A hit moves the
// current cell to it and moves the find bar off it.
bool TableGrid::find(const QString& text, bool forward) {
  if (text.isEmpty()) return false;
  QList<int> columns;
  for (int c = 1; c < model_->columnCount(); ++c)
    if (!isColumnHidden(c) && !(model_->isDataColumn(c) && layout().isCheckBox(c))) columns << c;
  if (columns.isEmpty()) return false;
  const int rows = table().rowCount();
  // Cells are numbered row-major, from 0 up to rows times the number of searched columns.
  const qsizetype total = qsizetype(rows) * columns.size();
  // Cells are counted row by row over the searched columns; the search starts beside the current one.
  qsizetype at = 0;
  const QModelIndex cur = currentIndex();
  if (cur.isValid()) {
    const qsizetype k = columns.indexOf(cur.column());
    // The current cell's number; when its column is not searched (column 0 or a check box), k is
    // -1 and the first searched column of that row stands in.
    at = qsizetype(cur.row()) * columns.size() + std::max<qsizetype>(k, 0);
  } else {
    // With no current cell, forward starts from the last number so the first cell tried is 0, and
    // backward starts at 0 so the first cell tried is the last.
    at = forward ? total - 1 : 0;
  }
  for (qsizetype n = 1; n <= total; ++n) {
    // Adding total after the remainder keeps the number non-negative in C++; e.g. total 12, at 0,
    // backward n = 1 gives (-1 % 12 + 12) % 12 = 11. The starting cell itself is tried last, at n
    // = total.
    const qsizetype pos = ((at + (forward ? n : -n)) % total + total) % total;
    // The quotient is the 0-based row, so 1 is added for the table row, and the remainder picks
    // the searched column.
    const int row = int(pos / columns.size()) + 1, column = columns[pos % columns.size()];
    const QString cell =
        model_->isDataColumn(column) ? table().cell(row, column) : model_->index(row - 1, column).data().toString();
    if (cell.contains(text, Qt::CaseInsensitive) ||
        (column == model_->rowHintColumn() && model_->rowHint(row).contains(text, Qt::CaseInsensitive))) {
      setCurrentCell(row, column);
      placeFindBar();
      return true;
    }
  }
  return false;
}

// The find bar: the text to find, previous, next and close.
void TableGrid::buildFindBar() {
  // The bar is a child frame floating over the grid, not in any layout; placeFindBar sets its
  // geometry.
  findBar_ = new QFrame(this);
  findBar_->setObjectName(QStringLiteral("FindBar"));
  findBar_->setFrameShape(QFrame::StyledPanel);
  findBar_->setAutoFillBackground(true);
  auto* row = new QHBoxLayout(findBar_);
  row->setContentsMargins(4, 2, 4, 2);
  row->setSpacing(2);
  findEdit_ = new QLineEdit(findBar_);
  findEdit_->setObjectName(QStringLiteral("FindText"));
  findEdit_->setMinimumWidth(180);
  auto* previous = new QToolButton(findBar_);
  previous->setObjectName(QStringLiteral("FindPrevious"));
  previous->setArrowType(Qt::UpArrow);
  auto* next = new QToolButton(findBar_);
  next->setObjectName(QStringLiteral("FindNext"));
  next->setArrowType(Qt::DownArrow);
  auto* close = new QToolButton(findBar_);
  close->setObjectName(QStringLiteral("FindClose"));
  close->setText(QStringLiteral("\u00D7"));
  row->addWidget(findEdit_);
  row->addWidget(previous);
  row->addWidget(next);
  row->addWidget(close);
  // Searches and tints the edit red with a not-found tooltip only when the text is non-empty and
  // has no match; an empty text clears the tint.
  auto go = [this](bool forward) {
    const bool found = find(findEdit_->text(), forward);
    const bool missing = !found && !findEdit_->text().isEmpty();
    findEdit_->setStyleSheet(missing ? QStringLiteral("background: #FFD8D8;") : QString());
    findEdit_->setToolTip(missing ? texts_.at(Txt::NotFound) : texts_.at(Txt::TextToFindInThe));
  };
  connect(next, &QToolButton::clicked, this, [go] { go(true); });
  connect(previous, &QToolButton::clicked, this, [go] { go(false); });
  // Return searches forward, Shift+Return backward.
  connect(findEdit_, &QLineEdit::returnPressed, this,
          [this, go] { go(!(QGuiApplication::keyboardModifiers() & Qt::ShiftModifier)); });
  connect(close, &QToolButton::clicked, this, [this] {
    findBar_->hide();
    setFocus(Qt::OtherFocusReason);
  });
  // Both the bar and its edit send their keys through eventFilter, which takes Escape and F3.
  findBar_->installEventFilter(this);
  findEdit_->installEventFilter(this);
  previous->setToolTip(texts_.at(Txt::PreviousMatchShiftF3));
  next->setToolTip(texts_.at(Txt::NextMatchF3));
  close->setToolTip(texts_.at(Txt::CloseTheFindBarEsc));
}

// Builds the bar on first use only; the placeholder and tooltip are set on every show, and the
// text is selected so typing replaces the last search.
void TableGrid::showFind() {
  if (!findBar_) buildFindBar();
  findEdit_->setPlaceholderText(QString(texts_.at(Txt::Find)).remove(QStringLiteral("...")));
  findEdit_->setToolTip(texts_.at(Txt::TextToFindInThe));
  findBar_->adjustSize();
  placeFindBar();
  findBar_->show();
  findBar_->raise();
  findEdit_->setFocus(Qt::ShortcutFocusReason);
  findEdit_->selectAll();
}

bool TableGrid::eventFilter(QObject* object, QEvent* event) {
  if ((object == findEdit_ || object == findBar_) && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Escape closes the bar, not the window.
    if (key->key() == Qt::Key_Escape) {
      findBar_->hide();
      setFocus(Qt::OtherFocusReason);
      return true;
    }
    if (key->key() == Qt::Key_F3) {
      // F3 searches without changing the edit's tint or tooltip, unlike the buttons and Return.
      find(findEdit_->text(), !(key->modifiers() & Qt::ShiftModifier));
      return true;
    }
  }
  return QTableView::eventFilter(object, event);
}

// Puts the bar 2 pixels below the viewport's top and 4 from its right, no wider than the viewport,
// and never left of or above the viewport's edge.
void TableGrid::placeFindBar() {
  if (!findBar_) return;
  const QRect area = viewport()->geometry();
  const QSize size = findBar_->sizeHint();
  const int width = std::min(size.width(), area.width());
  const int x = std::max(area.left(), area.right() - width - 4);
  const QRect top(x, area.top() + 2, width, size.height());
  const QRect bottom(x, std::max(area.top(), area.bottom() - size.height() - 2), width, size.height());
  // At the top right, unless it would cover the current cell (the match just found).
  QRect cell = visualRect(currentIndex());
  // visualRect is in viewport coordinates, so it is moved by the viewport's origin to compare with
  // the bar's rectangles.
  cell.translate(area.topLeft());
  findBar_->setGeometry(cell.isValid() && cell.intersects(top) ? bottom : top);
}

// The bar is placed again after every resize so it stays in its corner.
void TableGrid::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  placeFindBar();
}

}  // namespace kv

/*
 * Edits and draws the grid's cells. An editor is a combo box or a line edit, chosen by the
 * column's spec, and it records the text it started with so that an untouched editor writes
 * nothing back. Check-box columns skip the editor and are painted as a centred box from a shared
 * pixmap cache; a left click inside the box or Space toggles them through the model. The open
 * editor is kept in editor_ so that the grid can commit and close it through finishEditing before
 * any operation that changes rows.
 */
#include "tables/ui/table_grid.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>

#include "project/workspace.h"
#include "tables/ui/table_grid_helpers.h"

namespace kv {

namespace {

// setEditorData stores an editor's starting text under this property name, and setModelData
// compares against it.
const char* const kShownText = "kvShownText";  // the text an editor started with

}  // namespace

TableDelegate::TableDelegate(TableGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

QWidget* TableDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
  const ColumnSpec& col = grid_->layout().column(index.column());
  QWidget* editor;
  // List columns get a read-only combo and EditableList columns a combo that takes typed text;
  // every other column gets a frameless line edit.
  if (col.editor == CellEditor::List || col.editor == CellEditor::EditableList) {
    auto* combo = new QComboBox(parent);
    combo->setEditable(col.editor == CellEditor::EditableList);
    // NoInsert stops typed text from being added to the combo's item list.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems(col.items);
    editor = combo;
  } else {
    auto* edit = new QLineEdit(parent);
    edit->setFrame(false);
    editor = edit;
  }
  editor->setObjectName(QStringLiteral("CellEditor"));
  // Remembered for finishEditing; because editor_ is a QPointer, it turns null by itself once the
  // view destroys the widget.
  editor_ = editor;
  return editor;
}

void TableDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  const QString text = index.data(Qt::EditRole).toString();
  QString shown;
  if (auto* combo = qobject_cast<QComboBox*>(editor)) {
    if (combo->isEditable()) {
      combo->setEditText(text);
      shown = combo->currentText();
    } else {
      // findText gives -1 for a value that is not one of the items, so the combo shows no choice
      // and `shown` stays empty; setModelData then refuses to write that nothing back.
      combo->setCurrentIndex(combo->findText(text));
      shown = combo->currentIndex() < 0 ? QString() : combo->currentText();
    }
  } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
    edit->setText(text);
    shown = edit->text();
  }
  editor->setProperty(kShownText, shown);
}

void TableDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  QString text;
  if (auto* combo = qobject_cast<QComboBox*>(editor)) {
    // A fixed list with nothing chosen writes nothing, so a value that is not among the list's
    // items survives being opened and closed.
    if (!combo->isEditable() && combo->currentIndex() < 0) return;  // nothing chosen
    text = combo->currentText();
  } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
    text = edit->text();
  }
  // An editor left unchanged writes nothing back, so a text it cannot show whole (a template of
  // several lines, a value that is not one of the list's items) stays exactly as it was.
  if (text == editor->property(kShownText).toString()) return;
  model->setData(index, text, Qt::EditRole);
}

// The style's indicator size centred in the cell, with integer halves: for a 60x22 cell and a
// 13x13 indicator the box starts 23 pixels right of and 4 pixels below the cell's corner.
QRect TableDelegate::checkRect(const QStyleOptionViewItem& option) const {
  const QWidget* w = option.widget;
  QStyle* style = w ? w->style() : QApplication::style();
  const int iw = style->pixelMetric(QStyle::PM_IndicatorWidth, &option, w);
  const int ih = style->pixelMetric(QStyle::PM_IndicatorHeight, &option, w);
  return QRect(option.rect.x() + (option.rect.width() - iw) / 2, option.rect.y() + (option.rect.height() - ih) / 2, iw,
               ih);
}

void TableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // Only data columns laid out as check boxes are drawn here; the numbering column, the computed
  // column and text cells fall to the default painting.
  if (!grid_->tableModel()->isDataColumn(index.column()) || !grid_->layout().isCheckBox(index.column())) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  // A check box centred in its cell.
  QStyleOptionViewItem opt = option;
  initStyleOption(&opt, index);
  const QWidget* w = option.widget;
  QStyle* style = w ? w->style() : QApplication::style();
  // The cell's background and selection are drawn without its text and without the style's own
  // indicator, so the box is drawn once, at the centre.
  opt.text.clear();
  opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
  style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
  QStyleOptionViewItem box = option;
  box.rect = checkRect(option);
  // The box itself never shows a focus frame, and the state that goes into the cache key below
  // carries only On or Off plus the state it was given.
  box.state &= ~QStyle::State_HasFocus;
  box.state |= index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
  // Drawn once for each look and kept: a grid shows hundreds of the same few boxes.
  const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
  // Style, state, size, palette and pixel ratio each change the look, so each of them is part of
  // the key.
  const QString key = QStringLiteral("kv-check-%1-%2-%3x%4-%5-%6")
                          .arg(quintptr(style))
                          .arg(int(box.state))
                          .arg(box.rect.width())
                          .arg(box.rect.height())
                          .arg(box.palette.cacheKey())
                          .arg(ratio);
  QPixmap picture;
  if (!QPixmapCache::find(key, &picture)) {
    // Sized in device pixels: a 13x13 box at ratio 2 gives a 26x26 pixmap, and setting the ratio
    // lets it draw back at 13x13.
    picture = QPixmap(box.rect.size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    QStyleOptionViewItem at = box;
    at.rect = QRect(QPoint(0, 0), box.rect.size());
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &at, &p, w);
    p.end();
    QPixmapCache::insert(key, picture);
  }
  painter->drawPixmap(box.rect.topLeft(), picture);
}

bool TableDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                const QModelIndex& index) {
  // Cells other than check boxes keep the default event handling.
  if (!grid_->tableModel()->isDataColumn(index.column()) || !grid_->layout().isCheckBox(index.column()))
    return QStyledItemDelegate::editorEvent(event, model, option, index);
  bool toggle = false;
  switch (event->type()) {
    case QEvent::MouseButtonRelease: {
      auto* me = static_cast<QMouseEvent*>(event);
      // Only a left release inside the box toggles; a press or a release elsewhere returns false
      // and goes on to the view.
      toggle = me->button() == Qt::LeftButton && checkRect(option).contains(me->position().toPoint());
      break;
    }
    case QEvent::MouseButtonDblClick: {
      auto* me = static_cast<QMouseEvent*>(event);
      // A double click inside the box is taken here, so the view opens no editor; outside the box
      // it returns false.
      return checkRect(option).contains(me->position().toPoint());  // eaten: no second toggle
    }
    case QEvent::KeyPress: {
      const int key = static_cast<QKeyEvent*>(event)->key();
      toggle = key == Qt::Key_Space || key == Qt::Key_Select;
      break;
    }
    default: break;
  }
  if (!toggle) return false;
  const bool ticked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
  // Flips the state in the model and returns the model's answer.
  return model->setData(index, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

bool TableDelegate::eventFilter(QObject* object, QEvent* event) {
  auto* editor = qobject_cast<QWidget*>(object);
  // With the workspace's jump switch off, Enter is left to the base filter's own commit-and-close
  // handling.
  if (editor && event->type() == QEvent::KeyPress && grid::isEnter(static_cast<QKeyEvent*>(event)->key()) &&
      grid_->workspace().enable_jump_field_tables) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // The editor's text is committed before it closes, and the jump runs last, so it moves from a
    // cell that is no longer being edited; returning true keeps the key from the editor.
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
    grid_->Table_Enter_Jump(key);
    return true;
  }
  return QStyledItemDelegate::eventFilter(object, event);
}

void TableDelegate::finishEditing() {
  // Also covers a second call, since editor_ is cleared below before the signals go out.
  if (!editor_ || !grid_->isEditing()) return;  // an editor the view has closed already
  QWidget* editor = editor_;
  editor_ = nullptr;
  emit commitData(editor);
  emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}

}  // namespace kv

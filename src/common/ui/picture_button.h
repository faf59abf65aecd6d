#pragma once
// A flat picture button: the picture at the left with the caption beside it (or the picture
// alone, centred), a window-coloured face that turns to the hover colour under the mouse and to
// orange while pressed. Drawn by itself, without style sheets, so many of them cost nothing at
// start-up.
#include <QColor>
#include <QPushButton>

namespace kv {

class PictureButton : public QPushButton {
  Q_OBJECT
 public:
  PictureButton(const QColor& hover, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void changeEvent(QEvent* e) override;

 public:
  // Under the mouse and not behind a modal window.
  bool isHovered() const;
  // The room for the caption beside the picture.
  QRect captionRect() const;

 private:
  QColor hover_;
};

}  // namespace kv

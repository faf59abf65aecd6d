#include "common/ui/qt_messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace kv {

QWidget* QtMessageService::owner() {
  // A modal window that has lost its activation to a box that just closed is still the one the
  // user works in: prefer it to whatever the system reports as active.
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  return QApplication::activeWindow();
}

bool QtMessageService::show(int icon, const QString& text, bool askYesNo) {
  QPointer<QWidget> parent = owner();
  QMessageBox box(askYesNo    ? QMessageBox::Question
                  : icon == 1 ? QMessageBox::Critical
                  : icon == 2 ? QMessageBox::Warning
                              : QMessageBox::Information,
                  title, text, QMessageBox::NoButton, parent);
  // Every message is plain text: a file name or a converter's words are never taken for markup.
  box.setTextFormat(Qt::PlainText);
  const ButtonTexts texts = buttonTexts ? buttonTexts() : ButtonTexts{};
  auto caption = [](QPushButton* b, const QString& t) {
    if (!t.isEmpty()) b->setText(t);
  };
  QPushButton* yes = nullptr;
  if (askYesNo) {
    yes = box.addButton(QMessageBox::Yes);
    QPushButton* no = box.addButton(QMessageBox::No);
    caption(yes, texts.yes);
    caption(no, texts.no);
    box.setDefaultButton(no);
    box.setEscapeButton(no);
  } else {
    QPushButton* ok = box.addButton(QMessageBox::Ok);
    caption(ok, texts.ok);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
  }
  box.exec();
  const bool answeredYes = yes && box.clickedButton() == yes;
  // Give the window its activation back at once: without it the window's keyboard focus is not
  // the application's, an editor closed in a grid hands the focus to the next button, and no
  // button shows that it has the focus.
  if (parent && parent->isVisible()) {
    parent->activateWindow();
    QApplication::setActiveWindow(parent);
  }
  return answeredYes;
}

void QtMessageService::error(const QString& text) { show(1, text, false); }
void QtMessageService::warning(const QString& text) { show(2, text, false); }
void QtMessageService::information(const QString& text) { show(3, text, false); }
bool QtMessageService::question(const QString& text) { return show(0, text, true); }

}  // namespace kv

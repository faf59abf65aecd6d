#include "common/ui/qt_messages.h"

#include <QApplication>
#include <QMessageBox>

namespace kv {

namespace {
QWidget* owner() { return QApplication::activeWindow(); }
QString title() { return QApplication::applicationDisplayName(); }
}  // namespace

void QtMessageService::error(const QString& text) { QMessageBox::critical(owner(), title(), text); }
void QtMessageService::warning(const QString& text) { QMessageBox::warning(owner(), title(), text); }
void QtMessageService::information(const QString& text) {
  QMessageBox::information(owner(), title(), text);
}
bool QtMessageService::question(const QString& text) {
  return QMessageBox::question(owner(), title(), text, QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) == QMessageBox::Yes;
}

}  // namespace kv

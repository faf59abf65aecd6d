#pragma once
// Helpers shared by the tests: a scratch workspace folder and small file helpers.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include "common/messages.h"

namespace kv::test {

// A temporary folder that is removed at the end of the test.
class TempDir {
 public:
  TempDir();
  QString path() const { return dir_.path(); }
  QString file(const QString& name) const { return dir_.filePath(name); }

 private:
  QTemporaryDir dir_;
};

QByteArray readFile(const QString& path);
void writeFile(const QString& path, const QByteArray& data);

// Installs a ScriptedMessages for the lifetime of the object.
class ScopedMessages {
 public:
  ScopedMessages() { setMessageService(&messages); }
  ~ScopedMessages() { setMessageService(nullptr); }
  ScriptedMessages messages;
};

}  // namespace kv::test

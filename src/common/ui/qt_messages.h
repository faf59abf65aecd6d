#pragma once
#include "common/messages.h"

namespace kv {

// Message boxes of the toolkit, parented to the active window.
class QtMessageService : public MessageService {
 public:
  void error(const QString& text) override;
  void warning(const QString& text) override;
  void information(const QString& text) override;
  bool question(const QString& text) override;
};

}  // namespace kv

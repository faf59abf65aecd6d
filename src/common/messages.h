#pragma once
// The message service. Windows never open message boxes themselves: each is given the service it
// tells its messages to, which the program binds to real boxes and tests to a ScriptedMessages
// that records every text and answers questions from a script.
#include <QList>
#include <QString>

namespace kv {

class MessageService {
 public:
  virtual ~MessageService() = default;
  virtual void error(const QString& text) = 0;        // error icon, one OK button
  virtual void warning(const QString& text) = 0;      // warning icon, one OK button
  virtual void information(const QString& text) = 0;  // information icon, one OK button
  virtual bool question(const QString& text) = 0;     // Yes / No; true for Yes
};

// A service without windows: kolvane-cli and the tests reach it by this name (nothing under src/
// does; scripts/check_floors.sh keeps it so). Without one installed, messages go to standard
// error and questions are answered No.
MessageService& messages();
// Installs `service` (not owned); nullptr restores the fallback.
void setMessageService(MessageService* service);

// Records every message; answers questions from `answers` in order, then `defaultAnswer`.
class ScriptedMessages : public MessageService {
 public:
  enum class Kind { Error, Warning, Information, Question };
  struct Shown {
    Kind kind;
    QString text;
  };

  void error(const QString& text) override { shown.append({Kind::Error, text}); }
  void warning(const QString& text) override { shown.append({Kind::Warning, text}); }
  void information(const QString& text) override { shown.append({Kind::Information, text}); }
  bool question(const QString& text) override {
    shown.append({Kind::Question, text});
    return answers.isEmpty() ? defaultAnswer : answers.takeFirst();
  }

  QStringList texts() const {
    QStringList t;
    for (const auto& s : shown) t << s.text;
    return t;
  }
  QString last() const { return shown.isEmpty() ? QString() : shown.last().text; }
  void clear() { shown.clear(); }

  QList<Shown> shown;
  QList<bool> answers;
  bool defaultAnswer = true;
};

}  // namespace kv

/*
 * Turns a check failure into the one line of text shown to the user, with every word taken from
 * the caller's text table.
 */
#include "text/check_words.h"

namespace kv {

namespace {

// Puts `arg` into the lowest "%n" of `message`.
QString withArg(const TextTable& texts, const QString& message, const FailureArg& arg) {
  // A text index is looked up, a string goes in as it is, anything else is the number. Each call
  // fills the lowest "%n", so arguments fill in order: "%1 of %2" with "a", "b" reads "a of b".
  if (const auto* text = std::get_if<TextIndex>(&arg)) return message.arg(texts.at(text->index));
  if (const auto* value = std::get_if<QString>(&arg)) return message.arg(*value);
  return message.arg(std::get<qint64>(arg));
}

}  // namespace

QString wordFailure(const TextTable& texts, const CheckFailure& f) {
  QString words;
  // Rows are held from 0 and shown from 1: row 4 reads as prefix followed by 5.
  if (f.prefixText >= 0) words = texts.at(f.prefixText) + QString::number(f.row + 1);
  QString message = texts.at(f.textIndex);
  for (const FailureArg& arg : f.args) message = withArg(texts, message, arg);
  words += message;
  if (f.number) words += QString::number(*f.number);
  return words;
}

}  // namespace kv

#pragma once
// The built-in English texts, generated at build time from src/text/texts/*.tsv. Entries not
// listed hold a single blank.
namespace kv {

struct BuiltInText {
  int index;
  const char* text;
};

extern const BuiltInText kBuiltInTexts[];
extern const int kBuiltInTextCount;

}  // namespace kv

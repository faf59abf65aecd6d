#pragma once
// Every window that takes its texts from the text table implements Set_Lang; the main window's
// Change_Language calls them again after a language switch.
namespace kv {

class LanguageAware {
 public:
  virtual ~LanguageAware() = default;
  virtual void Set_Lang() = 0;
};

}  // namespace kv

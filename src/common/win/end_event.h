#pragma once
// Windows: the named event by which the device updater tells the configurator, waiting for it to
// end, that it may look again (setting it only shortens the wait). Standard types only.

namespace kv::win {

// The configurator's side: creates the event (auto-reset, not set).
class EndEvent {
 public:
  EndEvent();
  ~EndEvent();
  EndEvent(const EndEvent&) = delete;
  EndEvent& operator=(const EndEvent&) = delete;
  void clear();
  // Waits until the event is set or `ms` have passed.
  void wait(int ms);

 private:
  void* handle_;
};

// The updater's side: sets the event when a configurator created it; nothing otherwise.
void signalEndEvent();

}  // namespace kv::win

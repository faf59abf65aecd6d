/*
 * The configurator's object creates and owns the named auto-reset event; the updater opens it by
 * the same name only to set it.
 */
#include "common/win/end_event.h"

#include <windows.h>

namespace kv::win {

namespace {
// The name both programs know the event by.
constexpr const wchar_t* kEventName = L"HandleCed";
}  // namespace

EndEvent::EndEvent() : handle_(CreateEventW(nullptr, FALSE, FALSE, kEventName)) {}

EndEvent::~EndEvent() {
  if (handle_) CloseHandle(handle_);
}

void EndEvent::clear() {
  if (handle_) ResetEvent(handle_);
}

void EndEvent::wait(int ms) {
  // Returns when the event is set or the time runs out; either way the caller looks again.
  if (handle_) WaitForSingleObject(handle_, DWORD(ms));
}

void signalEndEvent() {
  // Opening fails when no configurator has created the event, and then nothing is set.
  if (HANDLE h = OpenEventW(EVENT_MODIFY_STATE, FALSE, kEventName)) {
    SetEvent(h);
    CloseHandle(h);
  }
}

}  // namespace kv::win

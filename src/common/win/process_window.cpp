/*
 * Sets the show-window flag and mode in the start-up information, keeping flags already there.
 */
#include "common/win/process_window.h"

#include <windows.h>

namespace kv::win {

void setStartWindow(_STARTUPINFOW* startupInfo, bool hidden) {
  startupInfo->dwFlags |= STARTF_USESHOWWINDOW;
  startupInfo->wShowWindow = hidden ? SW_HIDE : SW_SHOWNORMAL;
}

}  // namespace kv::win

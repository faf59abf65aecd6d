#pragma once
// Windows: how the window of a program about to be started shows, set in the start-up
// information CreateProcessW receives (QProcess hands it over through its arguments modifier).

struct _STARTUPINFOW;

namespace kv::win {

// Hidden, or shown normally.
void setStartWindow(_STARTUPINFOW* startupInfo, bool hidden);

}  // namespace kv::win

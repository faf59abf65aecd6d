/*
 * Thin wrappers over Win32 and C run-time calls, so callers include no system headers.
 */
#include "common/win/file_system.h"

#include <io.h>
#include <windows.h>

namespace kv::win {

bool hasPlainFileAttributes(const wchar_t* path) {
  const DWORD a = GetFileAttributesW(path);
  constexpr DWORD allowed = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                            FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_SPARSE_FILE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  // INVALID_FILE_ATTRIBUTES covers a missing or unreadable path; any bit outside the allowed set
  // refuses the file.
  return a != INVALID_FILE_ATTRIBUTES && (a & ~allowed) == 0;
}

bool replaceFile(const wchar_t* from, const wchar_t* to, unsigned long* error) {
  if (MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
  *error = GetLastError();
  return false;
}

bool commitToDisk(int fd) { return _commit(fd) == 0; }

}  // namespace kv::win

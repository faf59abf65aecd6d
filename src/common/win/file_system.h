#pragma once
// Windows: the file system calls that have no portable form. Paths are the system's UTF-16
// (with backslashes); standard types only.

namespace kv::win {

// Whether a file may be offered as a language: it exists, and holds no attribute but hidden,
// system, archive, normal, sparse and not-content-indexed (so it is not read-only, compressed,
// encrypted, temporary, offline or a reparse point).
bool hasPlainFileAttributes(const wchar_t* path);

// Replaces `to` by `from` (a link at `to` included, never its target), written through to the
// disk. False with the system's error code.
bool replaceFile(const wchar_t* from, const wchar_t* to, unsigned long* error);

// Commits an open file's data to the disk (`fd` is a C run-time file descriptor).
bool commitToDisk(int fd);

}  // namespace kv::win

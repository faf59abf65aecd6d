#pragma once
// The baselines' file write, with the same durability and the same system calls as the program's
// atomic write (QSaveFile on Linux): an unnamed temporary file opened in the target's folder
// (O_TMPFILE) and given the target's permissions (or those of a new file), the data written,
// fdatasync, then linked into the folder (at the target's name when
// it is free, otherwise at a temporary name that is renamed over the target). The folder itself is
// not synced, as the program does not sync it either. Where O_TMPFILE is not supported a named
// temporary file in the same folder takes its place. No Qt: the compile floor links pugixml only.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace kv::bench {

inline bool durableWrite(const std::string& path, const void* data, size_t size, std::string* error) {
  auto fail = [&](const char* what, int fd = -1) {
    const int e = errno;
    if (error) *error = std::string(what) + " " + path + ": " + std::strerror(e);
    if (fd >= 0) ::close(fd);
    return false;
  };
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
  std::string named;  // the temporary file's name, when it has one
  int fd = -1;
#ifdef O_TMPFILE
  fd = ::open(folder.c_str(), O_RDWR | O_CLOEXEC | O_TMPFILE, 0600);
#endif
  if (fd < 0) {
    named = path + ".XXXXXX";
    fd = ::mkostemp(named.data(), O_CLOEXEC);
    if (fd < 0) return fail("cannot create a temporary file for");
  }
  struct stat old;
  if (::stat(path.c_str(), &old) == 0) {
    ::fchmod(fd, old.st_mode & 07777);
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
  }
  const char* p = static_cast<const char*>(data);
  for (size_t left = size; left > 0;) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail("cannot write", fd);
    p += n, left -= size_t(n);
  }
  if (::fdatasync(fd) != 0) return fail("cannot sync", fd);
  if (named.empty()) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return ::close(fd) == 0;
    if (errno != EEXIST) return fail("cannot link", fd);
    for (unsigned i = 0;; ++i) {
      named = path + "." + std::to_string(::getpid()) + "-" + std::to_string(i);
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, named.c_str(), AT_SYMLINK_FOLLOW) == 0) break;
      if (errno != EEXIST) return fail("cannot link", fd);
    }
  }
  ::close(fd);
  if (std::rename(named.c_str(), path.c_str()) != 0) {
    const int e = errno;
    ::unlink(named.c_str());
    errno = e;
    return fail("cannot rename over");
  }
  return true;
}

}  // namespace kv::bench

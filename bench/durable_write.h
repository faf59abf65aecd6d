#pragma once
// The baselines' file write, with the same durability and the same system calls as the program's
// atomic write (src/common/atomicfile.cpp): a new temporary file beside the target (created
// exclusively), the data written, fsync, closed, given the target's permissions when the target
// exists, then renamed over the target. The folder itself is not synced, as the program does not
// sync it either. No Qt: the compile floor links pugixml only.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace kv::bench {

inline bool durableWrite(const std::string& path, const void* data, size_t size, std::string* error) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string temp;
  int fd = -1;
  for (unsigned i = 0; fd < 0; ++i) {
    temp = folder + "." + name + "." + std::to_string(::getpid()) + "-" + std::to_string(i) + ".tmp";
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && (errno != EEXIST || i >= 16)) {
      if (error) *error = "cannot create " + temp + ": " + std::strerror(errno);
      return false;
    }
  }
  auto fail = [&](const char* what) {
    if (error) *error = std::string(what) + " " + path + ": " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    return false;
  };
  const char* p = static_cast<const char*>(data);
  for (size_t left = size; left > 0;) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail("cannot write");
    p += n, left -= size_t(n);
  }
  if (::fsync(fd) != 0) return fail("cannot sync");
  const int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return fail("cannot close");
  struct stat old;
  if (::lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::chmod(temp.c_str(), old.st_mode & 07777);
  if (std::rename(temp.c_str(), path.c_str()) != 0) return fail("cannot rename over");
  return true;
}

}  // namespace kv::bench

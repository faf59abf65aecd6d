#pragma once
// Running a benchmark's subject as a whole process, without a shell in the timed path:
// posix_spawn, waitpid and the monotonic clock. No Qt, so the drivers' own work stays small and
// equal for both sides of a pair.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace kv::bench {

inline double nowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

inline int devNull() {
  static const int fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  return fd;
}

// Starts args[0] (a path, not looked up in PATH) with standard output on `outFd` and standard
// error on `errFd` (-1: /dev/null). Exits the benchmark when the program cannot be started.
inline pid_t startProcess(const std::vector<std::string>& args, int outFd = -1, int errFd = -1) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, devNull(), 0);
  posix_spawn_file_actions_adddup2(&actions, outFd < 0 ? devNull() : outFd, 1);
  posix_spawn_file_actions_adddup2(&actions, errFd < 0 ? devNull() : errFd, 2);
  pid_t pid = -1;
  const int e = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (e != 0) {
    std::fprintf(stderr, "cannot start %s: %s\n", argv[0], std::strerror(e));
    std::exit(1);
  }
  return pid;
}

// The exit status of `pid` once it has ended (128 + signal when a signal ended it); `cpuMs`, when
// given, receives the processor time it used (user and system).
inline int waitProcess(pid_t pid, double* cpuMs = nullptr) {
  int status = 0;
  rusage usage{};
  while (::wait4(pid, &status, 0, &usage) < 0)
    if (errno != EINTR) return -1;
  if (cpuMs)
    *cpuMs = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
             double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct Timed {
  double ms;     // from start to end, monotonic clock
  double cpuMs;  // processor time of the process
  int status;
};

// Runs the program to its end, its output discarded.
inline Timed runTimed(const std::vector<std::string>& args) {
  Timed t{};
  const double t0 = nowMs();
  const pid_t pid = startProcess(args);
  t.status = waitProcess(pid, &t.cpuMs);
  t.ms = nowMs() - t0;
  return t;
}

// Runs the program to its end and returns what it wrote to standard output and error.
inline std::string runCaptured(const std::vector<std::string>& args, int* status) {
  char name[] = "/tmp/kolvane-bench-XXXXXX";
  const int fd = ::mkstemp(name);
  ::unlink(name);
  *status = waitProcess(startProcess(args, fd, fd));
  std::string out;
  char buf[4096];
  ssize_t n;
  ::lseek(fd, 0, SEEK_SET);
  while ((n = ::read(fd, buf, sizeof buf)) > 0) out.append(buf, size_t(n));
  ::close(fd);
  return out;
}

inline double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// The median of the per-pair ratios a[i] / b[i]: each pair ran back to back, so the load of the
// shared machine, which drifts between pairs, largely cancels in the ratio.
inline double medianRatio(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> r;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) r.push_back(a[i] / b[i]);
  return median(r);
}

// The folder holding the running program.
inline std::string selfFolder() {
  std::string p(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", p.data(), p.size());
  p.resize(n > 0 ? size_t(n) : 0);
  const size_t slash = p.rfind('/');
  return slash == std::string::npos ? std::string(".") : p.substr(0, slash);
}

}  // namespace kv::bench

#pragma once
// The entry points through which outside input reaches the program, one per reader, shared by the
// libFuzzer harnesses (fuzz/harness.cpp, built with -DKOLVANE_FUZZ=ON) and the replay test of
// ./test, which runs every corpus file and every past finding through them without the engine.
//
// A target returns normally when the program handled the input soundly: refused it with a message,
// or accepted it and kept the promises checked here (a document the fast scanner calls
// well-formed is one for the full reader too, what a reader accepts the writer writes so that it
// reads the same, compiled images pass the image checks, ...). A broken promise calls fail().
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace kv::fuzz {

struct Target {
  const char* name;  // also the folder of its corpus and findings: fuzz/corpus/<name>
  void (*run)(const uint8_t* data, size_t size);
};

std::span<const Target> targets();
const Target* findTarget(const std::string& name);

// Called once before the first input: the text table and a scratch folder.
void initialize();

// Reports a broken promise. By default it prints `what` and aborts (the fuzzing engine then keeps
// the input); the replay test installs a handler that throws instead.
[[noreturn]] void fail(const std::string& what);
void setFailureHandler(std::function<void(const std::string&)> handler);

}  // namespace kv::fuzz

// One libFuzzer harness: KOLVANE_FUZZ_TARGET names the entry point of fuzz/targets.cpp it drives.
#include <cstddef>
#include <cstdint>

#include "targets.h"

static const kv::fuzz::Target* target = nullptr;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kv::fuzz::initialize();
  target = kv::fuzz::findTarget(KOLVANE_FUZZ_TARGET);
  if (!target) kv::fuzz::fail("no fuzz target named " KOLVANE_FUZZ_TARGET);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  target->run(data, size);
  return 0;
}

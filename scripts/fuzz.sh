#!/usr/bin/env bash
# Builds the libFuzzer harnesses (clang, AddressSanitizer, UndefinedBehaviorSanitizer) in
# build-fuzz and runs each for SECONDS (default 300), one after another:
#   scripts/fuzz.sh [SECONDS] [TARGET...]
# Each run starts from fuzz/corpus/<target> and fuzz/findings/<target>; inputs that reach new code
# go to build-fuzz/corpus/<target> (the repository keeps only the small seed corpora), a crash or
# a broken promise to build-fuzz/artifacts/<target>/. Copy such an input to fuzz/findings/<target>
# once the fault is fixed: the replay test of ./test then runs it for ever.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${KOLVANE_FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"
SECONDS_EACH="${1:-300}"
shift || true
"$ROOT/scripts/setup.sh" --packages-only
for p in clang libclang-rt-14-dev; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    SUDO=""; if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "$p"
  fi
done
GEN=()
if command -v ninja >/dev/null 2>&1; then GEN=(-G Ninja); fi
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  cmake -S "$ROOT" -B "$BUILD" "${GEN[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOLVANE_FUZZ=ON \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
fi
TARGETS=("$@")
if [ ${#TARGETS[@]} -eq 0 ]; then
  TARGETS=(xml int_text language settings pargen topics receive_frames send_frames compiler bank_decoder
           version_answer updater_job updater_datagram simulator)
fi
cmake --build "$BUILD" --parallel "$(nproc)" --target "${TARGETS[@]/#/fuzz-}"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export QT_QPA_PLATFORM=offscreen
status=0
summary=()
for t in "${TARGETS[@]}"; do
  work="$BUILD/corpus/$t" artifacts="$BUILD/artifacts/$t"
  mkdir -p "$work" "$artifacts"
  seeds=("$ROOT/fuzz/corpus/$t")
  if [ -d "$ROOT/fuzz/findings/$t" ]; then seeds+=("$ROOT/fuzz/findings/$t"); fi
  log="$BUILD/fuzz-$t.log"
  echo "== fuzz-$t for ${SECONDS_EACH} s"
  if "$BUILD/fuzz/fuzz-$t" "$work" "${seeds[@]}" -max_total_time="$SECONDS_EACH" -max_len=65536 -timeout=30 \
       -rss_limit_mb=2048 -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$artifacts/" >"$log" 2>&1; then
    result="no finding"
  else
    result="FINDING (see $log and $artifacts)"
    status=1
  fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
  cov=$(grep -E '^#[0-9]+' "$log" | tail -1 | grep -o 'cov: [0-9]*' || true)
  ft=$(grep -E '^#[0-9]+' "$log" | tail -1 | grep -o 'ft: [0-9]*' || true)
  summary+=("$(printf '%-17s %10s runs  %-10s %-10s %s' "$t" "${runs:-?}" "${cov:-}" "${ft:-}" "$result")")
done
echo
printf '%s\n' "${summary[@]}"
exit $status

#!/usr/bin/env bash
# Compiles the Windows-only code with mingw-w64, as far as it can be compiled here: every file of
# src/common/win/ and the portable socket code (both need only the Windows and standard headers)
# becomes an object file for x86_64 Windows. Qt is not built for Windows on this system, so the
# few lines that hand Qt's types to these files (under _WIN32 / Q_OS_WIN in the Qt sources) are
# not compiled here.
# Exit 0 when everything compiles, 1 when something does not, 77 (skipped) without the compiler.
set -uo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CXX="${MINGW_CXX:-x86_64-w64-mingw32-g++}"
if ! command -v "$CXX" >/dev/null 2>&1; then
  echo "skipped: $CXX is not installed (Debian package g++-mingw-w64-x86-64)"
  exit 77
fi
FILES=("$ROOT"/src/common/win/*.cpp "$ROOT/src/common/connect_wait.cpp")
OUT="$(mktemp -d)"
trap 'rm -rf "$OUT"' EXIT
status=0
for f in "${FILES[@]}"; do
  if "$CXX" -std=c++20 -Wall -Wextra -Werror -I"$ROOT/src" -c "$f" -o "$OUT/$(basename "$f").o"; then
    echo "compiled for Windows: ${f#"$ROOT"/}"
  else
    echo "FAILED for Windows: ${f#"$ROOT"/}"
    status=1
  fi
done
exit $status

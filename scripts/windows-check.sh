#!/usr/bin/env bash
# Compiles the Windows code with mingw-w64, as far as this system allows:
# 1. Every file of src/common/win/ and the portable socket code (they need only the Windows and
#    standard headers) becomes an object file for x86_64 Windows.
# 2. Every Qt source that holds a Windows branch (_WIN32 / Q_OS_WIN) is checked at syntax level
#    with mingw's POSIX-threads compiler against this system's Qt 6 headers. No Qt is built for
#    Windows here: the headers are configured for Linux, but Qt's public headers declare their
#    Windows API (QProcess::CreateProcessArguments, ...) under Q_OS_WIN, which mingw turns on.
#    pugixml, libmosquitto and OpenSSL headers are taken from this system the same way.
# Exit 0 when everything compiles, 1 when something does not, 77 (skipped) without the compiler.
set -uo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CXX="${MINGW_CXX:-x86_64-w64-mingw32-g++}"
# The build's generated headers (text/text_ids.h, the named text ids).
GENERATED="${KOLVANE_GENERATED_DIR:-${KOLVANE_BUILD_DIR:-$ROOT/build}/generated}"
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

QT="$(qtpaths6 --query QT_INSTALL_HEADERS 2>/dev/null || true)"
CXX_POSIX="${MINGW_CXX_POSIX:-x86_64-w64-mingw32-g++-posix}"
if [ -z "$QT" ] || ! command -v "$CXX_POSIX" >/dev/null 2>&1; then
  echo "syntax check of the Qt sources skipped: qtpaths6 or $CXX_POSIX missing"
  exit $status
fi
# Only the few library headers the sources name, never the system's own C headers.
mkdir -p "$OUT/include/openssl"
for h in pugixml.hpp pugiconfig.hpp mosquitto.h mqtt_protocol.h; do
  [ -f "/usr/include/$h" ] && ln -s "/usr/include/$h" "$OUT/include/$h"
done
for d in /usr/include/openssl /usr/include/*-linux-gnu/openssl; do
  [ -d "$d" ] && ln -sf "$d"/*.h "$OUT/include/openssl/"
done
# A header with a Windows branch is checked through its own source file.
mapfile -t QT_FILES < <(cd "$ROOT" && grep -rlE '^[[:space:]]*#[[:space:]]*if(n?def)?[[:space:]].*(_WIN32|Q_OS_WIN)' \
                         --include='*.cpp' --include='*.h' src tools | sed 's/\.h$/.cpp/' |
                         grep -v -e '^src/common/win/' -e '^src/common/connect_wait' |
                         while read -r f; do [ -f "$f" ] && echo "$f"; done | sort -u)
for f in "${QT_FILES[@]}"; do
  if "$CXX_POSIX" -std=c++20 -fsyntax-only -Wall -Wextra -isystem "$QT" -isystem "$QT/QtCore" -isystem "$QT/QtGui" \
       -isystem "$QT/QtWidgets" -isystem "$QT/QtNetwork" -isystem "$OUT/include" -I"$ROOT/src" -I"$GENERATED" -I"$ROOT/tools/updater" \
       "$ROOT/$f"; then
    echo "syntax checked for Windows: $f"
  else
    echo "FAILED for Windows: $f"
    status=1
  fi
done
exit $status

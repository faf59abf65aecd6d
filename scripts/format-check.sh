#!/usr/bin/env bash
# Checks that every C++ file of src/, tools/, tests/, bench/ and fuzz/ is formatted as .clang-format
# says. Lists each file that differs and exits 1 then; 0 when all agree; 2 without clang-format
# (scripts/setup.sh installs it). Changes nothing: `clang-format -i FILE` formats a file.
set -uo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
FORMAT="${CLANG_FORMAT:-clang-format}"
if ! command -v "$FORMAT" >/dev/null 2>&1; then
  echo "format check: $FORMAT is not installed (Debian package clang-format)" >&2
  exit 2
fi
cd "$ROOT"
differ=()
while IFS= read -r -d '' f; do
  if ! "$FORMAT" --style=file "$f" | cmp -s - "$f"; then differ+=("$f"); fi
done < <(git ls-files -z --cached --others --exclude-standard -- 'src/*.cpp' 'src/*.h' 'tools/*.cpp' 'tools/*.h' 'tests/*.cpp' 'tests/*.h' \
                            'bench/*.cpp' 'bench/*.h' 'fuzz/*.cpp' 'fuzz/*.h')
if [ ${#differ[@]} -gt 0 ]; then
  echo "Not formatted as .clang-format says (${#differ[@]} files):"
  printf '  %s\n' "${differ[@]}"
  exit 1
fi
echo "format check: every file agrees with .clang-format"

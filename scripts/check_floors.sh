#!/usr/bin/env bash
# Checks that no include runs upward in the floors of scripts/floors.txt, and that nothing under
# src/ but src/app/main.cpp reaches the program's own text table or message service: windows take
# the table and the service they use in their constructors, a core routine that words a message
# takes the table from its caller, and only src/app/main.cpp hands out the program's ones.
# Usage: check_floors.sh [ROOT]   (ROOT defaults to the repository; it must hold scripts/floors.txt)
# Prints every upward include (and every source folder the floors do not list) and every such
# call, and exits 1 when there is one.
set -euo pipefail
ROOT="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
cd "$ROOT"
floors=$(grep -v '^[[:space:]]*\(#\|$\)' scripts/floors.txt)
dirs=$(printf '%s\n' $floors | awk '{print}')
status=0
files=$(for d in $dirs; do find "$d" -maxdepth 1 -type f \( -name '*.h' -o -name '*.cpp' \); done
        find src -type f \( -name '*.h' -o -name '*.cpp' \))

printf '%s\n' $files | sort -u | while read -r f; do
  grep -H -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$f" || true
done | awk -v floors="$(printf '%s\n' $floors)" '
  BEGIN {
    n = split(floors, list, "\n")
    for (i = 1; i <= n; ++i) rank[list[i]] = i
    bad = 0
  }
  # The folder of a path: the longest listed folder that holds it directly.
  function folder(path,   d) {
    d = path; sub(/\/[^\/]*$/, "", d)
    return d
  }
  {
    split($0, parts, ":")
    file = parts[1]; line = parts[2]
    inc = $0; sub(/^[^"]*"/, "", inc); sub(/".*$/, "", inc)
    from = folder(file)
    if (!(from in rank)) { printf "%s: the folder %s is not in scripts/floors.txt\n", file, from; bad = 1; next }
    if (inc !~ /\//) next                       # a file of the same folder
    to = folder("src/" inc)
    if (!(to in rank)) {
      to2 = folder(inc)                         # a path from the repository root (tools/...)
      if (to2 in rank) to = to2; else next      # not ours (a tool or generated header)
    }
    if (rank[to] < rank[from]) {
      printf "%s:%s: includes %s, which lies on a floor above %s\n", file, line, inc, from
      bad = 1
    }
  }
  END { exit bad }
' || status=1

# The program's services by their global names: T() and textTable() (the text table),
# messages() and setMessageService() (the message service), Build_Text_Table(). The services'
# own files define them; comments do not count. kolvane-cli (tools/cli) is a program of its own
# and reaches them from its commands.
find src -type f \( -name '*.h' -o -name '*.cpp' \) ! -path src/app/main.cpp \
    ! -path src/text/texts.h ! -path src/text/texts.cpp ! -path src/common/messages.h ! -path src/common/messages.cpp |
    sort | while read -r f; do
  sed 's://.*$::' "$f" |
    grep -n -o -E '(^|[^A-Za-z0-9_])(T|textTable|messages|setMessageService|Build_Text_Table)[[:space:]]*\(' |
    sed -E "s|^([0-9]+):[^A-Za-z_]*([A-Za-z_]+).*|$f:\\1: calls the program's \\2(); windows take the text table and the message service in their constructors, core code from its caller|" ||
    true
done | grep . && status=1
exit $status

#!/usr/bin/env bash
# Checks that no include runs upward in the floors of scripts/floors.txt, and that the core (every
# listed folder but the application, kolvane-cli and the windows) never calls the program's text
# table or message service (textTable(), its shorthand T(), messages()): a core routine that words
# a message takes the table from its caller.
# Usage: check_floors.sh [ROOT]   (ROOT defaults to the repository; it must hold scripts/floors.txt)
# Prints every upward include (and every source folder the floors do not list) and every such call
# of the core, and exits 1 when there is one.
set -euo pipefail
ROOT="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
cd "$ROOT"
floors=$(grep -v '^[[:space:]]*\(#\|$\)' scripts/floors.txt)
dirs=$(printf '%s\n' $floors | awk '{print}')
files=$(for d in $dirs; do find "$d" -maxdepth 1 -type f \( -name '*.h' -o -name '*.cpp' \); done
        find src -type f \( -name '*.h' -o -name '*.cpp' \))
bad=0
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
' || bad=1

# The core's calls of the program's text table and message service (comment lines left out); the
# two services' own files define them.
core=$(printf '%s\n' $floors | grep -v -x -e 'src/app' -e 'tools/cli' -e '.*/ui')
calls=$(for d in $core; do find "$d" -maxdepth 1 -type f \( -name '*.h' -o -name '*.cpp' \); done | sort -u |
  grep -v -x -e 'src/text/texts.h' -e 'src/text/texts.cpp' -e 'src/common/messages.h' -e 'src/common/messages.cpp' |
  while read -r f; do
    grep -H -n -E '(^|[^[:alnum:]_])(T\(|textTable\(\)|messages\(\))' "$f" || true
  done | grep -v -E '^[^:]*:[0-9]+:[[:space:]]*//' || true)
if [ -n "$calls" ]; then
  printf '%s\n' "$calls" | awk -F: '{ printf "%s:%s: calls the program'"'"'s text table or message service; core code takes them from its caller\n", $1, $2 }'
  bad=1
fi
exit $bad

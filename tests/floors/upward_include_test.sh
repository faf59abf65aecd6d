#!/usr/bin/env bash
# The floor check catches an upward include: a copy of the source tree passes, then each planted
# upward include (and a folder the floors do not list) makes it fail and name the line. So does
# code that reaches the program's text table or message service instead of the ones it is given.
set -uo pipefail
SRC="$1"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
fail=0

fresh() {
  rm -rf "$WORK/t"; mkdir -p "$WORK/t/scripts"
  cp "$SRC/scripts/floors.txt" "$SRC/scripts/check_floors.sh" "$WORK/t/scripts/"
  cp -r "$SRC/src" "$WORK/t/src"
  mkdir -p "$WORK/t/tools"; cp -r "$SRC/tools/cli" "$WORK/t/tools/cli"
}

fresh
if ! out=$(bash "$WORK/t/scripts/check_floors.sh" "$WORK/t" 2>&1); then
  echo "the unchanged copy fails: $out"; fail=1
fi

# file, planted line, what the report must name
cases=(
  "src/common/xml.cpp|#include \"app/main_window.h\"|src/common/xml.cpp:1: includes app/main_window.h"
  "src/tables/table.cpp|#include \"tables/ui/table_grid.h\"|src/tables/table.cpp:1: includes tables/ui/table_grid.h"
  "src/tables/table.h|  #  include \"compiler/compiler.h\"|src/tables/table.h:1: includes compiler/compiler.h"
  "src/text/texts.cpp|#include \"project/workspace.h\"|"
  "src/project/workspace.cpp|#include \"text/texts.h\"|src/project/workspace.cpp:1: includes text/texts.h"
  "src/common/ui/look.cpp|#include \"params/ui/pargen_window.h\"|src/common/ui/look.cpp:1: includes params/ui/pargen_window.h"
  "src/newarea/thing.cpp|#include \"common/xml.h\"|the folder src/newarea is not in scripts/floors.txt"
  "src/tables/ui/table_grid.cpp|static const QString& word = kv::T(1);|src/tables/ui/table_grid.cpp:1: calls the program's T()"
  "src/datamap/ui/map_drawing.h|inline int count() { return textTable().size(); }|src/datamap/ui/map_drawing.h:1: calls the program's textTable()"
  "src/app/configurator_windows.cpp|static void tell() { messages ().error({}); }|src/app/configurator_windows.cpp:1: calls the program's messages()"
  "src/compiler/compiler.cpp|QString f() { return T(Txt::SaveAnyway); }|src/compiler/compiler.cpp:1: calls the program's T()"
  "src/tables/table.h|  messages().error(QString());|src/tables/table.h:1: calls the program's messages()"
  "src/common/xml.cpp|const TextTable& t = textTable();|src/common/xml.cpp:1: calls the program's textTable()"
  "src/app/main.cpp|static void tell() { messages().error(T(1)); }|"
  "src/shell/ui/about_window.cpp|// T(1) and messages() named in a comment|"
  "src/compiler/compiler.cpp|  // the windows word it with T(index)|"
)
for c in "${cases[@]}"; do
  IFS='|' read -r file line expect <<<"$c"
  fresh
  mkdir -p "$(dirname "$WORK/t/$file")"
  { echo "$line"; cat "$WORK/t/$file" 2>/dev/null || true; } >"$WORK/t/$file.new"
  mv "$WORK/t/$file.new" "$WORK/t/$file"
  out=$(bash "$WORK/t/scripts/check_floors.sh" "$WORK/t" 2>&1); rc=$?
  if [ -z "$expect" ]; then
    # a downward include, or the program's services where they may be reached: allowed
    if [ $rc -ne 0 ]; then echo "\"$line\" in $file was refused: $out"; fail=1; fi
  elif [ $rc -eq 0 ] || [[ "$out" != *"$expect"* ]]; then
    echo "not caught: $line in $file (exit $rc): $out"; fail=1
  fi
done
[ $fail -eq 0 ] && echo "every planted upward include and global service call was caught"
exit $fail

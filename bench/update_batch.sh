#!/bin/sh
# A batch of eight converters with --jobs 4 against one update of the same project, as the median
# of ratios measured in one run, the two interleaved (one, batch, one, batch, ...). Target: at
# most 2.5. Both are run as a user runs them: the single update compiles the project, the batch
# compiles it once. The converters are simulated on 127.0.0.61 to 127.0.0.68, so run it under the
# shared test lock:
#   flock /work/wt/.test.lock bench/update_batch.sh [BUILD/workspace] [ROUNDS]
set -e
WS=$(cd "${1:-build/workspace}" && pwd)
ROUNDS=${2:-7}
for f in kolvane-cli Ethernet_Update converter-sim; do
  [ -x "$WS/$f" ] || { echo "$WS/$f is missing: build first (scripts/setup.sh)" >&2; exit 2; }
done
T=$(mktemp -d)
SIMS=""
cleanup() {
  for p in $SIMS; do kill "$p" 2>/dev/null || true; done
  for p in $SIMS; do wait "$p" 2>/dev/null || true; done
  rm -rf "$T"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# A workspace of its own: the command line, the updater and a 60 KB firmware side by side.
cp "$WS/kolvane-cli" "$WS/Ethernet_Update" "$T/"
mkdir -p "$T/MASTER" "$T/p"
head -c 60000 /dev/urandom > "$T/MASTER/Sim52807.sim"
printf '<Par_Gen><J1939_BAUDRATE>3</J1939_BAUDRATE></Par_Gen><!--SW_VERSION = 1.104-->' > "$T/p/ParGen.xml"
: > "$T/batch.txt"
for i in 1 2 3 4 5 6 7 8; do
  "$WS/converter-sim" --address "127.0.0.6$i" --boot-delay 50 > "$T/sim$i.log" 2>&1 &
  SIMS="$SIMS $!"
  echo "p 127.0.0.6$i" >> "$T/batch.txt"
done
for i in 1 2 3 4 5 6 7 8; do
  n=0
  until grep -q listening "$T/sim$i.log"; do
    n=$((n + 1)); [ $n -lt 100 ] || { cat "$T/sim$i.log" >&2; exit 1; }; sleep 0.05
  done
done

now() { date +%s%N; }
one() {
  "$T/kolvane-cli" update "$T/p" --address 127.0.0.61 > "$T/one.txt" 2> "$T/one.err" || { cat "$T/one.txt" "$T/one.err" >&2; exit 1; }
}
batch() {
  "$T/kolvane-cli" update --batch "$T/batch.txt" --jobs 4 > "$T/summary.txt" 2> "$T/batch.err" || { cat "$T/summary.txt" >&2; exit 1; }
}
one; batch  # a first pass of each, so that neither pays for a cold start alone
ratios=""
r=1
while [ "$r" -le "$ROUNDS" ]; do
  s=$(now); one; t1=$(( $(now) - s ))
  s=$(now); batch; t8=$(( $(now) - s ))
  ratio=$(awk "BEGIN { printf \"%.2f\", $t8 / $t1 }")
  echo "round $r: one update $(( t1 / 1000000 )) ms, 8 with --jobs 4 $(( t8 / 1000000 )) ms, ratio $ratio"
  ratios="$ratios $ratio"
  r=$((r + 1))
done
echo "median ratio: $(echo $ratios | tr ' ' '\n' | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }') (target: at most 2.5)"

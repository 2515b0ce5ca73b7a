#!/usr/bin/env bash
# The flood checker's own cases, on hand-made output: four datagrams sent
# (0 and 2 single messages, 1 and 3 bundles of eight), shown whole, in part,
# out of order or wrongly, each case with the verdict it must give.
#   bench/flood/check_test.sh PATH/TO/vantrel_flood_check
set -uo pipefail

CHECK="${1:?usage: check_test.sh PATH/TO/vantrel_flood_check}"
DIR="$(mktemp -d /tmp/vantrel-flood-check.XXXXXX)" || exit 1
trap 'rm -rf "$DIR"' EXIT

# One event line: CYCLE SEQ INDEX. Sent per sender: SENT_EACH, else 4.
line() {
  printf '{"cycle":%s,"from":"127.0.0.1:40000","address":"/flood","types":",ii","args":[%s,%s]}\n' "$@"
}
# Every message of datagram SEQ in cycle CYCLE, except those listed after it.
datagram() {
  local cycle=$1 seq=$2 n=1 k
  shift 2
  ((seq % 2)) && n=8
  for ((k = 0; k < n; k++)); do
    [[ " $* " == *" $k "* ]] || line "$cycle" "$seq" "$k"
  done
}
stats() {
  echo "message Wirecatch: Port = 40000"
  echo "stats cycles=$1 datagrams=$2 messages=$3 refusals=$4 dropped=$5"
}

FAILURES=0
# expect NAME VERDICT OUTPUT STDERR [checker options]: VERDICT is "pass" or
# the text the failure must name.
expect() {
  local name=$1 verdict=$2
  printf '%s' "$3" >"$DIR/out"
  printf '%s' "$4" >"$DIR/err"
  shift 4
  local said status
  said="$("$CHECK" --sent "${SENT_EACH:-4}" --output "$DIR/out" "$@" 2>&1)"
  status=$?
  if [[ "$verdict" == pass ]]; then
    ((status == 0)) && return
  elif ((status == 1)) && [[ "$said" == *"$verdict"* ]]; then
    return
  fi
  echo "check_test: $name: expected '$verdict', got exit $status: $said" >&2
  FAILURES=$((FAILURES + 1))
}

ALL="$(datagram 1 0; datagram 2 1; datagram 3 2; datagram 4 3)"
WITHOUT_2="$(datagram 1 0; datagram 2 1; datagram 4 3)"
STATS=(--stats "$DIR/err")

expect "all shown" pass "$ALL" "$(stats 9 4 18 0 0)" "${STATS[@]}"
expect "one dropped" pass "$WITHOUT_2" "$(stats 9 3 17 0 1)" "${STATS[@]}" --kernel-dropped 1
expect "one lost" "datagrams unaccounted for: 1 (sent 4, shown 3, dropped by the kernel 0) (first missing: datagram 2)" \
  "$WITHOUT_2" "$(stats 9 3 17 0 0)" "${STATS[@]}"
expect "last lost" "(first missing: datagram 3)" \
  "$(datagram 1 0; datagram 2 1; datagram 3 2)" "$(stats 9 3 10 0 0)" "${STATS[@]}"
expect "more dropped than missing" "the kernel counted 2 dropped, but only 1 of 4 datagrams are missing" \
  "$WITHOUT_2" "$(stats 9 3 17 0 2)" "${STATS[@]}"
expect "stats against /proc" "stats line says dropped=1, /proc/net/udp said 2" \
  "$WITHOUT_2" "$(stats 9 3 17 0 1)" "${STATS[@]}" --kernel-dropped 2
expect "message of a bundle lost" "datagram 1 at line 2 showed 7 of its 8 messages" \
  "$(datagram 1 0; datagram 2 1 7; datagram 3 2; datagram 4 3)" "$(stats 9 4 17 0 0)" "${STATS[@]}"
expect "messages swapped" "line 3: message 2 of datagram 1 where message 1 was due" \
  "$(datagram 1 0; line 2 1 0; line 2 1 2; line 2 1 1; datagram 2 1 0 1 2)" "$(stats 9 4 18 0 0)" "${STATS[@]}"
expect "datagram shown twice" "line 2: message 0 of datagram 0 where the datagram was complete" \
  "$(datagram 1 0; datagram 1 0; datagram 2 1)" "$(stats 9 2 10 0 2)" "${STATS[@]}"
expect "datagrams out of order" "datagram 1 after datagram 2" \
  "$(datagram 1 0; datagram 2 2; datagram 3 1; datagram 4 3)" "$(stats 9 4 18 0 0)" "${STATS[@]}"
expect "datagram never sent" "datagram 5 was never sent" \
  "$(datagram 1 0; datagram 2 5)" "$(stats 9 2 9 0 2)" "${STATS[@]}"
expect "wrong value" "argument not a flood value" \
  "$(line 1 0.5 0)" "$(stats 9 1 1 0 3)" "${STATS[@]}"
expect "another address" "not a flood message" \
  '{"cycle":1,"from":"127.0.0.1:40000","address":"/other","types":",ii","args":[0,0]}' \
  "$(stats 9 1 1 0 3)" "${STATS[@]}"
expect "cut line" "line 2: not an event line" \
  "$(datagram 1 0; printf '{"cycle":2,"from"')" "$(stats 9 1 1 0 3)" "${STATS[@]}"
expect "received but not shown" "stats line says datagrams=4, 3 shown" \
  "$WITHOUT_2" "$(stats 9 4 18 0 1)" "${STATS[@]}"
expect "refusals" "refusals=1" "$WITHOUT_2" "$(stats 9 3 17 1 1)" "${STATS[@]}"
expect "no stats line" "no stats line" "$ALL" "message Wirecatch: Port = 40000" "${STATS[@]}"
expect "cut stats line" "stats line without a number for dropped=" \
  "$ALL" "stats cycles=9 datagrams=4 messages=18 refusals=0 dropped=" "${STATS[@]}"

# The reference loop prints lines of the same shape.
expect "reference, one dropped" pass "$WITHOUT_2" "" --reference --dropped 1
expect "reference, one lost" "datagrams unaccounted for: 1" "$WITHOUT_2" "" --reference --dropped 0
expect "reference, foreign message" "line 1: not a flood message" \
  '{"cycle":1,"from":"127.0.0.1:40000","address":"/other","types":",ii","args":[0,0]}' "" --reference --dropped 3

# Several senders: each one's datagrams in order, interleaved with the others'.
from() {
  printf '{"cycle":%s,"from":"127.0.0.1:%s","address":"/flood","types":",ii","args":[0,0]}\n' "$2" "$1"
}
TWO="$(from 40000 1; from 40001 2; datagram 3 1; printf '%s\n' "$(datagram 4 1 | sed 's/40000/40001/')")"
SENT_EACH=2 expect "two senders" pass "$TWO" "" --reference --dropped 0 --senders 2
SENT_EACH=2 expect "two senders, one datagram lost" "datagrams unaccounted for: 1 (sent 4, shown 3" \
  "$(from 40000 1; from 40001 2; datagram 3 1)" "" --reference --dropped 0 --senders 2
SENT_EACH=2 expect "a third sender" "line 3: from another sender than the 2 seen" \
  "$(from 40000 1; from 40001 2; from 40002 3)" "" --reference --dropped 3 --senders 2

((FAILURES == 0)) || exit 1
echo "checker: all its cases give the expected verdict"

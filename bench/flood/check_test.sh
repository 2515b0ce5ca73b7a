#!/usr/bin/env bash
# The flood checker's own cases, on hand-made output: four datagrams sent
# (0 and 2 single messages, 1 and 3 bundles of eight), shown whole, in part,
# out of order or wrongly, each case with the verdict it must give; then
# the rate while all senders sent, from hand-made sender reports.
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
  echo "stats cycles=$1 datagrams=$2 messages=$3 refusals=$4 dropped=$5 too_long=0"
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

# The limit loop prints lines of the same shape.
expect "reference, one dropped" pass "$WITHOUT_2" "" --reference --dropped 1
expect "reference, one lost" "datagrams unaccounted for: 1" "$WITHOUT_2" "" --reference --dropped 0
expect "reference, foreign message" "line 1: not a flood message" \
  '{"cycle":1,"from":"127.0.0.1:40000","address":"/other","types":",ii","args":[0,0]}' "" --reference --dropped 3

# A --filter that matched nothing: no line, every message filtered, every
# datagram taken or dropped.
# filtered CYCLES DATAGRAMS FILTERED DROPPED: the stats line of such a run.
filtered() { stats "$1" "$2" 0 0 "$4" | sed '$ s/ too_long=/ filtered='"$3"' too_long=/'; }
expect "filtered" pass "" "$(filtered 9 3 17 1)" "${STATS[@]}" --kernel-dropped 1 --filtered
expect "filtered, one lost" "datagrams unaccounted for: 1 (sent 4, shown 3" "" "$(filtered 9 3 17 0)" \
  "${STATS[@]}" --filtered
expect "filtered, fewer messages than datagrams" "filtered=2 for 3 datagrams" "" "$(filtered 9 3 2 1)" \
  "${STATS[@]}" --filtered
expect "filtered, no count" "filtered=none for 3 datagrams" "" "$(stats 9 3 0 0 1)" "${STATS[@]}" --filtered
expect "filtered, yet a line" "lines shown although the filter matches nothing" "$(datagram 1 0)" \
  "$(filtered 9 3 17 1)" "${STATS[@]}" --filtered
expect "filtered, more after the count" "stats line with more than expected" "" \
  "$(filtered 9 3 17 1) more=1" "${STATS[@]}" --filtered
expect "a datagram too long" "1 flood datagrams too long" "$ALL" "$(stats 9 4 18 0 0 | sed 's/too_long=0/too_long=1/')" \
  "${STATS[@]}"

# oscdump's text lines do not name the sender: of each datagram number, each
# of its messages as often as the others, none more often than the senders.
text() { awk -v seq="$1" -v n="$2" 'BEGIN { for (k = 0; k < n; k++) printf "00000000.00000001 /flood ii %d %d\n", seq, k }'; }
TEXT_ALL="$(text 0 1; text 1 8; text 2 1; text 3 8)"
expect "text, all shown" pass "$TEXT_ALL" "" --text --dropped 0
expect "text, one dropped" pass "$(text 0 1; text 1 8; text 3 8)" "" --text --dropped 1
expect "text, two senders, out of order" pass "$(text 3 8; text 0 1; text 1 8; text 0 1; text 2 1; text 1 8)" "" \
  --text --dropped 2 --senders 2
expect "text, one lost" "datagrams unaccounted for: 1" "$(text 0 1; text 1 8; text 3 8)" "" --text --dropped 0
expect "text, message of a bundle lost" "message 7 of datagram 1 shown 0 times, its message 0 1" \
  "$(text 0 1; text 1 7; text 2 1; text 3 8)" "" --text --dropped 0
expect "text, shown twice" "message 0 of datagram 2 shown more often than the 1 senders sent it" \
  "$(text 2 1; text 2 1)" "" --text --dropped 2
expect "text, never sent" "datagram 4 was never sent" "$(text 4 1)" "" --text --dropped 3
expect "text, no such message" "message 1 of datagram 0, which has fewer" "$(text 0 2)" "" --text --dropped 3
expect "text, another line" "line 1: not a flood message" "00000000.00000001 /flood ii 0 0 x" "" --text --dropped 3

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

# The rate while every sender sent, from the senders' reports: each sender's
# datagrams between its first and last mark inside the stretch in which all
# sent, per second of those marks, summed.
# burst PORT STEP: the lines of datagrams 0 to 1023 from PORT, every STEP-th one.
burst() {
  awk -v port="$1" -v step="$2" 'BEGIN {
    for (seq = 0; seq < 1024; seq += step)
      for (k = 0; k < (seq % 2 ? 8 : 1); k++)
        printf "{\"cycle\":1,\"from\":\"127.0.0.1:%d\",\"address\":\"/flood\",\"types\":\",ii\",\"args\":[%d,%d]}\n", port, seq, k
  }'
}
# report FILE PORT START END MARK...: a sender's report, times in milliseconds.
report() {
  local file=$1 port=$2 start=$3 end=$4
  shift 4
  local marks=() mark
  for mark in "$@"; do marks+=("${mark}000000"); done
  printf 'sent datagrams=1024 messages=4608 seconds=1 start_ns=%s000000 end_ns=%s000000 port=%s\n' \
    "$start" "$end" "$port" >"$file"
  printf 'marks every=256 ns=%s\n' "$(IFS=,; echo "${marks[*]}")" >>"$file"
}
# Sender 40000 sent from 10 ms to 50 ms, marks at 10, 20, 30 and 40; sender
# 40001 from 15 ms to 46 ms, marks at 15 to 45. All sent from 15 to 46 ms:
# datagrams 256 to 767 of the first over 20 ms, 0 to 767 of the second over 30 ms.
report "$DIR/a" 40000 10 50 10 20 30 40
report "$DIR/b" 40001 15 46 15 25 35 45
EVERY_OTHER="$(burst 40000 1; burst 40001 2)"
BOTH=(--reference --dropped 512 --senders 2 --sender-report "$DIR/a" --sender-report "$DIR/b")
said="$(printf '%s\n' "$EVERY_OTHER" >"$DIR/out" && "$CHECK" --sent 1024 --output "$DIR/out" "${BOTH[@]}")"
# 512 / 20 ms + 384 (the even ones) / 30 ms
if [[ "$said" != *" all_sending_datagrams_per_s=38400 all_sending_s=0.020" ]]; then
  echo "check_test: rate while all sent: got '$said'" >&2
  FAILURES=$((FAILURES + 1))
fi
report "$DIR/late" 40001 41 60 41 51
SENT_EACH=1024 expect "senders never at once for two marks" \
  "sender on 127.0.0.1:40000: fewer than two marks while all 2 senders were sending" "$EVERY_OTHER" "" \
  --reference --dropped 512 --senders 2 --sender-report "$DIR/a" --sender-report "$DIR/late"
SENT_EACH=1024 expect "a report missing" "1 sender reports for 2 senders" "$EVERY_OTHER" "" \
  --reference --dropped 512 --senders 2 --sender-report "$DIR/a"
report "$DIR/same" 40000 15 46 15 25 35 45
SENT_EACH=1024 expect "two reports of one port" "two sender reports name the same port" "$EVERY_OTHER" "" \
  --reference --dropped 512 --senders 2 --sender-report "$DIR/a" --sender-report "$DIR/same"
report "$DIR/falling" 40001 15 46 15 35 25 45
SENT_EACH=1024 expect "marks out of order" "marks not rising" "$EVERY_OTHER" "" \
  --reference --dropped 512 --senders 2 --sender-report "$DIR/a" --sender-report "$DIR/falling"
printf 'sent datagrams=1024\n' >"$DIR/cut"
SENT_EACH=1024 expect "report without marks" "not a sender's report" "$EVERY_OTHER" "" \
  --reference --dropped 512 --senders 2 --sender-report "$DIR/a" --sender-report "$DIR/cut"

((FAILURES == 0)) || exit 1
echo "checker: all its cases give the expected verdict"

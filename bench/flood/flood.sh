#!/usr/bin/env bash
# The flood: a bounded burst of OSC datagrams (single messages and 8-message
# bundles) into `vantrel run` on 127.0.0.1, with every datagram accounted
# for: shown, each message once and in order, or counted as dropped by the
# kernel in vantrel's --stats line. Then the same burst into the reference
# receive-decode-print loop and the ratio of the two; the burst again with the
# live page open in headless Chromium; saturating runs, three senders at
# once, into each in turn; the latency from send to line of spaced messages at the
# default --rate; and the highest paced send rate at which vantrel's default
# --rate drops nothing. Linux only.
#   bench/flood/flood.sh BIN_DIR [--count N] [--saturate-count N] [--saturate-pairs N] [--search-seconds S]
# BIN_DIR holds vantrel and the vantrel_flood_* programs. Exit code 0 when
# every check holds and the one-sender end-to-end rate is at least half the
# reference's; the other ratios are reported against their targets.
set -uo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BIN="${1:?usage: flood.sh BIN_DIR [--count N] [--search-seconds S]}"
shift
COUNT=100000
SATURATE_COUNT=100000
SATURATE_SENDERS=3
SATURATE_PAIRS=9
LATENCY_MESSAGES=200
SEARCH_SECONDS=4
while (($#)); do
  case "$1" in
    --count) COUNT="${2:?}"; shift 2 ;;
    --saturate-count) SATURATE_COUNT="${2:?}"; shift 2 ;;
    --saturate-pairs) SATURATE_PAIRS="${2:?}"; shift 2 ;;
    --search-seconds) SEARCH_SECONDS="${2:?}"; shift 2 ;;
    *) echo "flood: unknown option $1" >&2; exit 2 ;;
  esac
done

VANTREL="$BIN/vantrel"
SEND="$BIN/vantrel_flood_send"
REFERENCE="$BIN/vantrel_flood_reference"
CHECK="$BIN/vantrel_flood_check"
LATENCY="$BIN/vantrel_flood_latency"
# Bounds: no receiver outlives this, no burst sends longer, no drain waits longer.
RECEIVER_SECONDS=300
SEND_SECONDS=60
DRAIN_SECONDS=60
# The paced search: bisection between these rates (datagrams/s) to this step.
SEARCH_LOW=500
SEARCH_HIGH=2000
SEARCH_STEP=25

WORK="$(mktemp -d /tmp/vantrel-flood.XXXXXX)" || exit 1
# The one receiver running, killed if the script ends before it is stopped.
RECEIVER=""

cleanup() {
  [[ -n "$RECEIVER" ]] && kill -KILL "$RECEIVER" 2>/dev/null
  [[ -n "$PAGE" ]] && kill -KILL "$PAGE" 2>/dev/null
}
trap cleanup EXIT
trap 'exit 130' INT TERM

fail() {
  echo "flood: FAILED: $*" >&2
  echo "flood: files kept in $WORK" >&2
  exit 1
}

for program in "$VANTREL" "$SEND" "$REFERENCE" "$CHECK" "$LATENCY"; do
  [[ -x "$program" ]] || fail "$program not built"
done
"$VANTREL" run --help 2>/dev/null | grep -q -- --stats || fail "$VANTREL has no --stats option"

# The /proc/net/udp entry of the socket bound to 127.0.0.1:PORT (written in
# the host's byte order: 0100007F on x86) as "RX_QUEUE_HEX INODE DROPS".
udp_entry() {
  local want sl local remote state queues rest inode drops
  want="$(printf '0100007F:%04X' "$1")"
  while read -r sl local remote state queues rest; do
    if [[ "$local" == "$want" ]]; then
      read -r _ _ _ _ inode _ _ drops <<<"$rest"
      echo "${queues#*:} $inode $drops"
      return 0
    fi
  done </proc/net/udp
  return 1
}

# A port of 127.0.0.1 that no socket holds: the system's pick for port 0.
free_port() {
  python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# Waits until process PID holds the socket on 127.0.0.1:PORT, so that no
# datagram goes to a port nobody has bound yet (such a datagram is counted nowhere).
wait_bound() {
  local port=$1 pid=$2 try entry inode
  for ((try = 0; try < 100; try++)); do
    kill -0 "$pid" 2>/dev/null || fail "receiver on port $port ended before it was bound"
    if entry="$(udp_entry "$port")"; then
      read -r _ inode _ <<<"$entry"
      if find "/proc/$pid/fd" -lname "socket:\[$inode\]" 2>/dev/null | grep -q .; then
        return 0
      fi
      fail "port $port was bound by another process"
    fi
    sleep 0.05
  done
  fail "receiver did not bind 127.0.0.1:$port within 5 s"
}

# Waits until the receiver has drained: nothing queued on its socket and its
# output file unchanged for half a second.
drain() {
  local port=$1 pid=$2 out=$3 polls size last=-1 stable=0 entry queue
  for ((polls = 0; polls < DRAIN_SECONDS * 10; polls++)); do
    kill -0 "$pid" 2>/dev/null || fail "receiver on port $port ended while draining"
    size="$(stat -c %s "$out")"
    entry="$(udp_entry "$port")" || fail "socket on port $port gone while draining"
    read -r queue _ _ <<<"$entry"
    if [[ "$size" == "$last" && $((16#$queue)) -eq 0 ]]; then
      ((++stable >= 5)) && return 0
    else
      stable=0
    fi
    last=$size
    sleep 0.1
  done
  fail "receiver on port $port still busy after $DRAIN_SECONDS s"
}

udp_drops() {
  local entry drops
  entry="$(udp_entry "$1")" || return 1
  read -r _ _ drops <<<"$entry"
  echo "$drops"
}

# SIGINT, then up to 10 s for a clean exit with code 0.
stop() {
  local pid=$1 name=$2 try status
  kill -INT "$pid"
  for ((try = 0; try < 100; try++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid"
    fail "$name did not stop within 10 s of SIGINT"
  fi
  wait "$pid"
  status=$?
  RECEIVER=""
  ((status == 0)) || fail "$name exited with $status after SIGINT"
}

field() {
  sed -n "s/.*[[:space:]]$1=\([^[:space:]]*\).*/\1/p" <<<" $2"
}

# send NAME PORT COUNT RATE [SENDERS]: SENDERS processes at once (default 1),
# each sending COUNT datagrams. Sets SENT (per sender), SENT_MESSAGES (all),
# SEND_SECONDS_TAKEN, START_NS (the first start), END_NS (the last end) and
# SENDER_REPORTS (the checker's options naming each sender's report, when
# there are several).
send() {
  local name=$1 port=$2 count=$3 rate=$4 senders=${5:-1} i report sent messages start end
  local pids=()
  for ((i = 0; i < senders; i++)); do
    ${SENDER_PINS[$i]:+taskset -c "${SENDER_PINS[$i]}"} "$SEND" --port "$port" --count "$count" --rate "$rate" \
      --seconds "$SEND_SECONDS" >"$WORK/$name.send$i" &
    pids+=($!)
  done
  for ((i = 0; i < senders; i++)); do
    wait "${pids[$i]}" || fail "$name: sender $i failed"
  done
  SENT_MESSAGES=0 START_NS="" END_NS=0 SENDER_REPORTS=()
  for ((i = 0; i < senders; i++)); do
    ((senders > 1)) && SENDER_REPORTS+=(--sender-report "$WORK/$name.send$i")
    report="$(cat "$WORK/$name.send$i")"
    sent="$(field datagrams "$report")"
    ((sent == count)) || fail "$name: sender $i sent $sent of $count datagrams"
    messages="$(field messages "$report")"
    start="$(field start_ns "$report")"
    end="$(field end_ns "$report")"
    SENT_MESSAGES=$((SENT_MESSAGES + messages))
    [[ -z "$START_NS" ]] || ((start < START_NS)) && START_NS=$start
    ((end > END_NS)) && END_NS=$end
  done
  SENT=$count
  SEND_SECONDS_TAKEN="$(printf '%d.%06d' $(((END_NS - START_NS) / 1000000000)) $((((END_NS - START_NS) / 1000) % 1000000)))"
}

# From the first send to the receiver's last line (or the last send, if later).
elapsed_seconds() {
  local last ns
  last="$(date -r "$1" +%s%N)"
  ((last > END_NS)) || last=$END_NS
  ns=$((last - START_NS))
  printf '%d.%09d' $((ns / 1000000000)) $((ns % 1000000000))
}

# The live page of the receiver whose stderr is FILE, opened in headless
# Chromium; waits until the page holds its stream. Sets PAGE (the browser's pid).
PAGE=""
PAGE_PROFILE=""
open_page() {
  local err=$1 url port try chromium
  chromium="$(command -v chromium)" || fail "chromium not installed (./dev installs it)"
  for ((try = 0; try < 100; try++)); do
    url="$(sed -n 's/^web //p' "$err")"
    [[ -n "$url" ]] && break
    sleep 0.05
  done
  [[ -n "$url" ]] || fail "no page address on the receiver's stderr"
  port="${url##*:}"
  port="${port%/}"
  PAGE_PROFILE="$(mktemp -d "$WORK/chromium.XXXXXX")"
  local flags=(--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking
    --disable-component-update --disable-sync --user-data-dir="$PAGE_PROFILE" --remote-debugging-port=0)
  ((EUID == 0)) && flags+=(--no-sandbox)
  "$chromium" "${flags[@]}" "$url" >/dev/null 2>&1 &
  PAGE=$!
  # An established connection to the page's port is its stream (or the page
  # on its way to it); a second look a little later makes sure it stays.
  local want
  want="$(printf ':%04X' "$port")"
  for ((try = 0; try < 200; try++)); do
    if awk -v want="$want" '$4 == "01" && substr($3, length($3) - 4) == want { found = 1 } END { exit !found }' \
      /proc/net/tcp; then
      sleep 1
      return 0
    fi
    sleep 0.05
  done
  fail "the page did not connect within 10 s"
}

close_page() {
  [[ -n "$PAGE" ]] && kill -KILL "$PAGE" 2>/dev/null && wait "$PAGE" 2>/dev/null
  PAGE=""
}

# Processors for the saturating runs (empty: the system's choice): the
# receiver on one, each sender on another of its own, so that the two
# receivers under comparison are scheduled alike.
RECEIVER_PIN=""
SENDER_PINS=()

# flood_vantrel NAME COUNT SEND_RATE SENDERS [vantrel run options]: sets RESULT.
# With WITH_PAGE=1 the options hold --web and a page is open during the send.
WITH_PAGE=0
flood_vantrel() {
  local name=$1 count=$2 rate=$3 senders=$4 port pid kernel elapsed
  shift 4
  local out="$WORK/$name.out" err="$WORK/$name.err"
  port="$(free_port)" || fail "no free UDP port"
  ${RECEIVER_PIN:+taskset -c "$RECEIVER_PIN"} "$VANTREL" run --ip 127.0.0.1 --port "$port" --json --stats --quiet \
    --seconds "$RECEIVER_SECONDS" "$@" >"$out" 2>"$err" &
  pid=$!
  RECEIVER=$pid
  wait_bound "$port" "$pid"
  ((WITH_PAGE)) && open_page "$err"
  send "$name" "$port" "$count" "$rate" "$senders"
  drain "$port" "$pid" "$out"
  kernel="$(udp_drops "$port")" || fail "socket on port $port gone before the stop"
  stop "$pid" "vantrel ($name)"
  close_page
  elapsed="$(elapsed_seconds "$out")"
  RESULT="$("$CHECK" --sent "$SENT" --senders "$senders" --output "$out" --stats "$err" \
    --kernel-dropped "$kernel" --elapsed "$elapsed" "${SENDER_REPORTS[@]}")" || fail "$name: the accounting does not hold"
  rm -f "$out"
}

# flood_reference NAME COUNT SENDERS: sets RESULT.
flood_reference() {
  local name=$1 count=$2 senders=$3 port pid dropped elapsed
  local out="$WORK/$name.out"
  port="$(free_port)" || fail "no free UDP port"
  ${RECEIVER_PIN:+taskset -c "$RECEIVER_PIN"} "$REFERENCE" --port "$port" --seconds "$RECEIVER_SECONDS" \
    >"$out" 2>"$WORK/$name.err" &
  pid=$!
  RECEIVER=$pid
  wait_bound "$port" "$pid"
  send "$name" "$port" "$count" 0 "$senders"
  drain "$port" "$pid" "$out"
  dropped="$(udp_drops "$port")" || fail "socket on port $port gone before the stop"
  stop "$pid" "reference loop"
  elapsed="$(elapsed_seconds "$out")"
  RESULT="$("$CHECK" --sent "$SENT" --senders "$senders" --output "$out" --reference --dropped "$dropped" \
    --elapsed "$elapsed" "${SENDER_REPORTS[@]}")" || fail "$name: the accounting does not hold"
  rm -f "$out"
}

show() {
  printf '%-26s shown %s of %s datagrams (%s of %s messages), dropped %s\n' "$1" \
    "$(field datagrams "$RESULT")" "$((SENT * ${2:-1}))" "$(field messages "$RESULT")" "$SENT_MESSAGES" \
    "$(field dropped "$RESULT")"
  printf '%-26s %s datagrams/s, %s messages/s end to end (sent in %s s)\n' "" \
    "$(field datagrams_per_s "$RESULT")" "$(field messages_per_s "$RESULT")" "$SEND_SECONDS_TAKEN"
  ((${2:-1} > 1)) && printf '%-26s %s datagrams/s while all %s sent (%s s)\n' "" \
    "$(field all_sending_datagrams_per_s "$RESULT")" "$2" "$(field all_sending_s "$RESULT")"
}

# ratio LABEL A B AT_LEAST: prints A / B against its target; status 1 when missed.
ratio() {
  local verdict="met" status=0
  if ! awk -v a="$2" -v b="$3" -v least="$4" 'BEGIN { exit !(a >= least * b) }'; then
    verdict="NOT met"
    status=1
  fi
  awk -v a="$2" -v b="$3" -v least="$4" -v label="$1" -v verdict="$verdict" \
    'BEGIN { printf "end-to-end ratio %s: %.2f (at least %.2f: %s)\n", label, a / b, least, verdict }'
  return "$status"
}

"$HERE/check_test.sh" "$CHECK" || fail "the checker's own cases"

STATUS=0
echo "== load: $(uptime)"
echo "== flood: $COUNT datagrams, single messages and 8-message bundles in turn, as fast as one sender can"
flood_vantrel burst "$COUNT" 0 1 --rate 0
show "vantrel run --rate 0"
OURS="$(field datagrams_per_s "$RESULT")"
flood_reference reference "$COUNT" 1
show "reference loop"
THEIRS="$(field datagrams_per_s "$RESULT")"
echo "accounting holds: every datagram shown or counted as dropped"
ratio "vantrel / reference" "$OURS" "$THEIRS" 0.5 || STATUS=1

echo "== the same burst with --web and the live page open in headless Chromium"
WITH_PAGE=1
flood_vantrel web "$COUNT" 0 1 --rate 0 --web 127.0.0.1:0
WITH_PAGE=0
show "vantrel run --rate 0 --web"
WEB="$(field datagrams_per_s "$RESULT")"
# Two runs of one burst differ by more than the target: shown, not judged.
ratio "with the page / without" "$WEB" "$OURS" 0.9

echo "== saturating: $SATURATE_SENDERS senders at once, $SATURATE_COUNT datagrams each, faster than either receiver;" \
  "$SATURATE_PAIRS pairs of runs, vantrel and the reference in turn"
# One pair swings by more than the gap between the two on a shared machine:
# the verdict is the median of the pairs' ratios, each pair in the other
# order than the last, with the processors pinned when there are enough.
read -r -a CPUS <<<"$(python3 -c 'import os; print(*sorted(os.sched_getaffinity(0)))')"
if ((${#CPUS[@]} > SATURATE_SENDERS)); then
  RECEIVER_PIN=${CPUS[-1]}
  for ((i = 0; i < SATURATE_SENDERS; i++)); do SENDER_PINS+=("${CPUS[-2 - i]}"); done
  echo "receivers on processor $RECEIVER_PIN, senders on ${SENDER_PINS[*]}"
fi
# Two rates of each run: end to end, which holds the start and the end of the
# burst, when fewer senders run; and while all the senders sent, the receiver
# saturated throughout.
END_TO_END=() ALL_SENDING=()
# quotient FIELD: vantrel's FIELD over the reference's, of the pair's two runs.
quotient() {
  awk -v a="$(field "$1" "$OURS")" -v b="$(field "$1" "$THEIRS")" 'BEGIN { printf "%.3f", a / b }'
}
for ((pair = 1; pair <= SATURATE_PAIRS; pair++)); do
  for who in vantrel reference; do
    ((pair % 2 == 0)) && who=$([[ $who == vantrel ]] && echo reference || echo vantrel)
    if [[ $who == vantrel ]]; then
      flood_vantrel saturate "$SATURATE_COUNT" 0 "$SATURATE_SENDERS" --rate 0
      show "pair $pair: vantrel" "$SATURATE_SENDERS"
      OURS="$RESULT"
    else
      flood_reference saturate-reference "$SATURATE_COUNT" "$SATURATE_SENDERS"
      show "pair $pair: reference loop" "$SATURATE_SENDERS"
      THEIRS="$RESULT"
    fi
  done
  END_TO_END+=("$(quotient datagrams_per_s)") ALL_SENDING+=("$(quotient all_sending_datagrams_per_s)")
  echo "pair $pair: vantrel / reference ${END_TO_END[-1]} end to end, ${ALL_SENDING[-1]} while all sent"
done
RECEIVER_PIN=""
SENDER_PINS=()
echo "accounting holds: every datagram of every sender shown or counted as dropped"
# median LABEL RATIO...: the median of the pairs against the target of 1;
# reported, not judged, as runs on a shared machine move by more.
median() {
  local label=$1
  shift
  printf '%s\n' "$@" | sort -n | awk -v label="$label" '
    { r[NR] = $1 }
    END {
      median = NR % 2 ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2
      printf "ratio saturating %s, vantrel / reference: median of %d pairs %.3f (%.2f–%.2f) (at least 1.00: %s)\n",
        label, NR, median, r[1], r[NR], (median >= 1 ? "met" : "NOT met")
    }'
}
median "while all $SATURATE_SENDERS sent" "${ALL_SENDING[@]}"
median "end to end" "${END_TO_END[@]}"

echo "== latency: $LATENCY_MESSAGES spaced messages at the default --rate (1000 cycles/s), send to line"
latency() {
  local port pid report
  port="$(free_port)" || fail "no free UDP port"
  mkfifo "$WORK/latency.fifo" || fail "cannot make $WORK/latency.fifo"
  "$VANTREL" run --ip 127.0.0.1 --port "$port" --json --quiet --seconds "$RECEIVER_SECONDS" \
    >"$WORK/latency.fifo" 2>"$WORK/latency.err" &
  pid=$!
  RECEIVER=$pid
  report="$("$LATENCY" --port "$port" --count "$LATENCY_MESSAGES" <"$WORK/latency.fifo")" ||
    fail "latency: not every message was shown within 1 s"
  stop "$pid" "vantrel (latency)"
  printf '  median %s ms, p99 %s ms, max %s ms over %s messages\n' "$(field median_ms "$report")" \
    "$(field p99_ms "$report")" "$(field max_ms "$report")" "$(field messages "$report")"
}
latency

echo "== paced: highest send rate without drops at the default --rate (1000 cycles/s), $SEARCH_SECONDS s runs"
# paced RATE: sets DROPPED for a run of SEARCH_SECONDS at RATE datagrams/s.
paced() {
  flood_vantrel "paced-$1" $(($1 * SEARCH_SECONDS)) "$1" 1
  DROPPED="$(field dropped "$RESULT")"
  printf '  %5d datagrams/s: shown %s of %s, dropped %s\n' "$1" "$(field datagrams "$RESULT")" \
    "$SENT" "$DROPPED"
}
paced "$SEARCH_LOW"
if ((DROPPED > 0)); then
  echo "highest paced rate without drops: below $SEARCH_LOW datagrams/s"
  STATUS=1
else
  good=$SEARCH_LOW
  paced "$SEARCH_HIGH"
  if ((DROPPED == 0)); then
    echo "highest paced rate without drops: $SEARCH_HIGH datagrams/s or more"
  else
    bad=$SEARCH_HIGH
    while ((bad - good > SEARCH_STEP)); do
      mid=$(((good + bad) / 2))
      paced "$mid"
      if ((DROPPED == 0)); then good=$mid; else bad=$mid; fi
    done
    echo "highest paced rate without drops: $good datagrams/s ($bad dropped some) over $SEARCH_SECONDS s;" \
      "the socket's queue absorbs a few hundred datagrams of excess"
  fi
fi
rm -rf "$WORK"
exit "$STATUS"

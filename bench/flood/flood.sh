#!/usr/bin/env bash
# The flood: a bounded burst of OSC datagrams (single messages and 8-message
# bundles) into `vantrel run` on 127.0.0.1, with every datagram accounted
# for: shown, each message once and in order, or counted as dropped by the
# kernel in vantrel's --stats line. Then the same burst into the limit loop
# (one recvfrom, a bounded decode and one JSON line per message) and the
# ratio of the two; saturating rounds, eight senders at once, into vantrel,
# the limit loop by recvfrom and by recvmmsg, oscdump, and vantrel with the
# live page open in headless Chromium, with --record and with a --filter that
# matches nothing; the latency from send to line of spaced messages at the
# default --rate; and the highest paced send rate at which vantrel's default
# --rate drops nothing. Linux only.
#   bench/flood/flood.sh BIN_DIR [--count N] [--saturate-count N] [--saturate-rounds N] [--search-seconds S]
# BIN_DIR holds vantrel and the vantrel_flood_* programs. Exit code 0 when
# every check holds and the one-sender end-to-end rate is at least half the
# limit loop's; the other ratios are reported against their targets.
set -uo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BIN="${1:?usage: flood.sh BIN_DIR [--count N] [--search-seconds S]}"
shift
COUNT=100000
SATURATE_COUNT=100000
SATURATE_SENDERS=8
SATURATE_ROUNDS=5
LATENCY_MESSAGES=200
SEARCH_SECONDS=4
while (($#)); do
  case "$1" in
    --count) COUNT="${2:?}"; shift 2 ;;
    --saturate-count) SATURATE_COUNT="${2:?}"; shift 2 ;;
    --saturate-rounds) SATURATE_ROUNDS="${2:?}"; shift 2 ;;
    --search-seconds) SEARCH_SECONDS="${2:?}"; shift 2 ;;
    *) echo "flood: unknown option $1" >&2; exit 2 ;;
  esac
done

VANTREL="$BIN/vantrel"
SEND="$BIN/vantrel_flood_send"
LIMIT="$BIN/vantrel_flood_limit"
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

for program in "$VANTREL" "$SEND" "$LIMIT" "$CHECK" "$LATENCY"; do
  [[ -x "$program" ]] || fail "$program not built"
done
OSCDUMP="$(command -v oscdump)" || fail "oscdump not installed (liblo-tools; ./dev installs it)"
"$VANTREL" run --help 2>/dev/null | grep -q -- --stats || fail "$VANTREL has no --stats option"

# The /proc/net/udp entry of the socket bound to 127.0.0.1:PORT (written in
# the host's byte order: 0100007F on x86), or to every interface (oscdump
# binds no address), as "RX_QUEUE_HEX INODE DROPS".
udp_entry() {
  local loopback any sl local remote state queues rest inode drops
  loopback="$(printf '0100007F:%04X' "$1")"
  any="$(printf '00000000:%04X' "$1")"
  while read -r sl local remote state queues rest; do
    if [[ "$local" == "$loopback" || "$local" == "$any" ]]; then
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
# receiver on two of its own (vantrel's page server and recorder have a
# thread each beside the cycle's), each sender on another, so that the
# receivers under comparison are scheduled alike.
RECEIVER_PIN=""
SENDER_PINS=()
# Saturating runs rate a receiver by the datagrams it took over the seconds
# the senders sent (the queue left at the end is a few hundred datagrams):
# the same measure for every receiver, whether or not it names the sender.
BY_SEND_TIME=0

# elapsed OUT: the seconds a run's rates are taken over.
elapsed() {
  if ((BY_SEND_TIME)); then echo "$SEND_SECONDS_TAKEN"; else elapsed_seconds "$1"; fi
}

# take_burst NAME PORT PID STOP_PID WHO COUNT RATE SENDERS: the burst into the
# receiver on PORT whose socket PID holds, until it has drained (its output is
# $WORK/NAME.out); then STOP_PID is stopped. Sets DROPPED, the kernel's count
# read before the stop.
take_burst() {
  local name=$1 port=$2 pid=$3 stop_pid=$4 who=$5
  send "$name" "$port" "$6" "$7" "$8"
  drain "$port" "$pid" "$WORK/$name.out"
  DROPPED="$(udp_drops "$port")" || fail "socket on port $port gone before the stop"
  stop "$stop_pid" "$who"
}

# flood_vantrel NAME COUNT SEND_RATE SENDERS [vantrel run options]: sets RESULT.
# With WITH_PAGE=1 the options hold --web and a page is open during the send;
# with FILTERED=1 they hold a --filter that matches no flood message; with
# RECORDING=FILE they hold --record FILE, and every datagram shown must be
# in the recording.
WITH_PAGE=0 FILTERED=0 RECORDING=""
flood_vantrel() {
  local name=$1 count=$2 rate=$3 senders=$4 port pid recorded in_file filtered=()
  shift 4
  ((FILTERED)) && filtered=(--filtered)
  local out="$WORK/$name.out" err="$WORK/$name.err"
  port="$(free_port)" || fail "no free UDP port"
  ${RECEIVER_PIN:+taskset -c "$RECEIVER_PIN"} "$VANTREL" run --ip 127.0.0.1 --port "$port" --json --stats --quiet \
    --seconds "$RECEIVER_SECONDS" "$@" >"$out" 2>"$err" &
  pid=$!
  RECEIVER=$pid
  wait_bound "$port" "$pid"
  ((WITH_PAGE)) && open_page "$err"
  take_burst "$name" "$port" "$pid" "$pid" "vantrel ($name)" "$count" "$rate" "$senders"
  close_page
  RESULT="$("$CHECK" --sent "$SENT" --senders "$senders" --output "$out" --stats "$err" \
    --kernel-dropped "$DROPPED" --elapsed "$(elapsed "$out")" "${SENDER_REPORTS[@]}" "${filtered[@]}")" || fail "$name: the accounting does not hold"
  if [[ -n "$RECORDING" ]]; then
    # "recorded N datagrams in FILE", and "; M datagrams not recorded: ..." after it when the writer fell behind.
    recorded="$(sed -n "s|^vantrel: recorded \([0-9]*\) datagrams\{0,1\} in $RECORDING\(;.*\)\{0,1\}\$|\1|p" "$err")"
    [[ -n "$recorded" ]] || fail "$name: no line saying how many datagrams were recorded"
    in_file="$(capinfos -c -M "$RECORDING" | sed -n 's/^Number of packets: *//p')"
    [[ "$in_file" == "$recorded" ]] || fail "$name: vantrel says it recorded $recorded, the file holds '$in_file'"
    RESULT+=" recorded=$recorded"
    rm -f "$RECORDING"
  fi
  rm -f "$out"
}

# flood_limit NAME COUNT SENDERS BATCH: the limit loop, BATCH datagrams per
# receive at most. Sets RESULT.
flood_limit() {
  local name=$1 count=$2 senders=$3 batch=$4 port pid
  local out="$WORK/$name.out"
  port="$(free_port)" || fail "no free UDP port"
  ${RECEIVER_PIN:+taskset -c "$RECEIVER_PIN"} "$LIMIT" --port "$port" --batch "$batch" \
    --seconds "$RECEIVER_SECONDS" >"$out" 2>"$WORK/$name.err" &
  pid=$!
  RECEIVER=$pid
  wait_bound "$port" "$pid"
  take_burst "$name" "$port" "$pid" "$pid" "limit loop" "$count" 0 "$senders"
  RESULT="$("$CHECK" --sent "$SENT" --senders "$senders" --output "$out" --reference --dropped "$DROPPED" \
    --elapsed "$(elapsed "$out")" "${SENDER_REPORTS[@]}")" || fail "$name: the accounting does not hold"
  rm -f "$out"
}

# flood_oscdump NAME COUNT SENDERS: liblo's oscdump, its text on stdout to a
# file, as a user would keep it. Sets RESULT.
flood_oscdump() {
  local name=$1 count=$2 senders=$3 port pid dumper="" try
  local out="$WORK/$name.out"
  port="$(free_port)" || fail "no free UDP port"
  # timeout bounds it (and hands it the stop signal); the socket is its child's.
  ${RECEIVER_PIN:+taskset -c "$RECEIVER_PIN"} timeout -s KILL "$RECEIVER_SECONDS" "$OSCDUMP" "$port" \
    >"$out" 2>"$WORK/$name.err" &
  pid=$!
  RECEIVER=$pid
  for ((try = 0; try < 100; try++)); do
    read -r dumper _ <"/proc/$pid/task/$pid/children" 2>/dev/null
    [[ -n "$dumper" ]] && break
    sleep 0.05
  done
  [[ -n "$dumper" ]] || fail "oscdump did not start within 5 s"
  wait_bound "$port" "$dumper"
  take_burst "$name" "$port" "$dumper" "$pid" "oscdump" "$count" 0 "$senders"
  RESULT="$("$CHECK" --sent "$SENT" --senders "$senders" --output "$out" --text --dropped "$DROPPED" \
    --elapsed "$(elapsed "$out")")" || fail "$name: the accounting does not hold"
  rm -f "$out"
}

show() {
  printf '%-36s shown %s of %s datagrams (%s of %s messages), dropped %s\n' "$1" \
    "$(field datagrams "$RESULT")" "$((SENT * ${2:-1}))" "$(field messages "$RESULT")" "$SENT_MESSAGES" \
    "$(field dropped "$RESULT")"
  if [[ "$(field taken "$RESULT")" != "$(field datagrams "$RESULT")" ]]; then
    printf '%-36s taken %s datagrams (every message filtered)\n' "" "$(field taken "$RESULT")"
  fi
  [[ -n "$(field recorded "$RESULT")" ]] && printf '%-36s recorded %s datagrams (%s)\n' "" "$(field recorded "$RESULT")" \
    "$( (($(field recorded "$RESULT") == $(field datagrams "$RESULT"))) && echo 'every one shown' ||
      echo "NOT every one shown: $(($(field datagrams "$RESULT") - $(field recorded "$RESULT"))) missing")"
  printf '%-36s %s datagrams/s, %s messages/s %s (sent in %s s)\n' "" \
    "$(field datagrams_per_s "$RESULT")" "$(field messages_per_s "$RESULT")" \
    "$( ((BY_SEND_TIME)) && echo 'while sending' || echo 'end to end')" "$SEND_SECONDS_TAKEN"
  [[ -n "$(field all_sending_datagrams_per_s "$RESULT")" ]] &&
    printf '%-36s %s datagrams/s while all %s sent (%s s)\n' "" \
      "$(field all_sending_datagrams_per_s "$RESULT")" "$2" "$(field all_sending_s "$RESULT")"
  return 0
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
flood_limit limit "$COUNT" 1 1
show "limit loop"
THEIRS="$(field datagrams_per_s "$RESULT")"
echo "accounting holds: every datagram shown or counted as dropped"
ratio "vantrel / limit loop" "$OURS" "$THEIRS" 0.5 || STATUS=1

# The saturating rounds' receivers, in the order of the odd rounds (the even
# ones run them backwards, so that a drift of the machine favours none).
RECEIVERS=(vantrel recvfrom recvmmsg oscdump web record filter)
declare -A LABEL=(
  [vantrel]="vantrel run --rate 0" [recvfrom]="limit loop, recvfrom" [recvmmsg]="limit loop, recvmmsg by 64"
  [oscdump]="oscdump" [web]="vantrel --web, page open" [record]="vantrel --record"
  [filter]="vantrel --filter, no match")
# saturate WHO: one saturating run of that receiver; sets RESULT.
saturate() {
  case "$1" in
    vantrel) flood_vantrel saturate "$SATURATE_COUNT" 0 "$SATURATE_SENDERS" --rate 0 ;;
    recvfrom) flood_limit saturate-recvfrom "$SATURATE_COUNT" "$SATURATE_SENDERS" 1 ;;
    recvmmsg) flood_limit saturate-recvmmsg "$SATURATE_COUNT" "$SATURATE_SENDERS" 64 ;;
    oscdump) flood_oscdump saturate-oscdump "$SATURATE_COUNT" "$SATURATE_SENDERS" ;;
    web)
      WITH_PAGE=1
      flood_vantrel saturate-web "$SATURATE_COUNT" 0 "$SATURATE_SENDERS" --rate 0 --web 127.0.0.1:0
      WITH_PAGE=0
      ;;
    record)
      RECORDING="$WORK/saturate.pcap"
      flood_vantrel saturate-record "$SATURATE_COUNT" 0 "$SATURATE_SENDERS" --rate 0 --record "$RECORDING"
      RECORDING=""
      ;;
    filter)
      FILTERED=1
      flood_vantrel saturate-filter "$SATURATE_COUNT" 0 "$SATURATE_SENDERS" --rate 0 --filter /nothing
      FILTERED=0
      ;;
  esac
}
# What each round compares: NAME "A B" (A's rate over B's) and the target.
COMPARED=("vantrel recvfrom" "vantrel recvmmsg" "vantrel oscdump" "web vantrel" "record vantrel" "filter vantrel")
declare -A TARGET=([vantrel recvfrom]=0.95 [web vantrel]=0.95 [record vantrel]=0.90 [filter vantrel]=1.00)

echo "== saturating: $SATURATE_SENDERS senders at once, $SATURATE_COUNT datagrams each, faster than any receiver;" \
  "$SATURATE_ROUNDS rounds, each receiver once a round, the order reversed every other round"
read -r -a CPUS <<<"$(python3 -c 'import os; print(*sorted(os.sched_getaffinity(0)))')"
if ((${#CPUS[@]} >= SATURATE_SENDERS + 2)); then
  RECEIVER_PIN="${CPUS[-2]},${CPUS[-1]}"
  for ((i = 0; i < SATURATE_SENDERS; i++)); do SENDER_PINS+=("${CPUS[-3 - i]}"); done
  echo "receivers on processors $RECEIVER_PIN, senders on ${SENDER_PINS[*]}"
fi
BY_SEND_TIME=1
# Of each comparison, the round's ratios: while sending (every receiver) and
# while all sent (those whose lines name the sender).
declare -A SENDING=() ALL_SENT=()
RECORDING_SHORT=0
# quotient FIELD A B: A's FIELD over B's, of this round's runs; empty without both.
quotient() {
  local a b
  a="$(field "$1" "${ROUND[$2]}")"
  b="$(field "$1" "${ROUND[$3]}")"
  [[ -n "$a" && -n "$b" ]] && awk -v a="$a" -v b="$b" 'BEGIN { printf "%.3f", a / b }'
}
for ((round = 1; round <= SATURATE_ROUNDS; round++)); do
  order=("${RECEIVERS[@]}")
  ((round % 2 == 0)) && order=($(printf '%s\n' "${RECEIVERS[@]}" | tac))
  declare -A ROUND=()
  for who in "${order[@]}"; do
    saturate "$who"
    show "round $round: ${LABEL[$who]}" "$SATURATE_SENDERS"
    ROUND[$who]="$RESULT"
    [[ $who == record && "$(field recorded "$RESULT")" != "$(field datagrams "$RESULT")" ]] && ((++RECORDING_SHORT))
  done
  for pair in "${COMPARED[@]}"; do
    read -r a b <<<"$pair"
    SENDING[$pair]+=" $(quotient datagrams_per_s "$a" "$b")"
    all="$(quotient all_sending_datagrams_per_s "$a" "$b")"
    [[ -n "$all" ]] && ALL_SENT[$pair]+=" $all"
    echo "round $round: ${LABEL[$a]} / ${LABEL[$b]}: ${SENDING[$pair]##* } while sending${all:+, $all while all sent}"
  done
done
BY_SEND_TIME=0
RECEIVER_PIN=""
SENDER_PINS=()
echo "accounting holds: every datagram of every sender shown (or filtered) or counted as dropped"
echo "every shown datagram recorded: in $((SATURATE_ROUNDS - RECORDING_SHORT)) of $SATURATE_ROUNDS rounds" \
  "($( ((RECORDING_SHORT == 0)) && echo met || echo 'NOT met'))"
# median LABEL TARGET RATIO...: the median of the rounds and their range,
# against TARGET ("-" for none); reported, not judged, as runs on a shared
# machine move by more.
median() {
  local label=$1 target=$2
  shift 2
  printf '%s\n' "$@" | sort -n | awk -v label="$label" -v target="$target" '
    { r[NR] = $1 }
    END {
      median = NR % 2 ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2
      verdict = target == "-" ? "" : sprintf(" (at least %.2f: %s)", target, median >= target ? "met" : "NOT met")
      printf "ratio saturating %s: median of %d rounds %.3f (%.2f–%.2f)%s\n", label, NR, median, r[1], r[NR], verdict
    }'
}
for pair in "${COMPARED[@]}"; do
  read -r a b <<<"$pair"
  median "${LABEL[$a]} / ${LABEL[$b]}, while sending" "${TARGET[$pair]:--}" ${SENDING[$pair]}
  [[ -n "${ALL_SENT[$pair]:-}" ]] &&
    median "${LABEL[$a]} / ${LABEL[$b]}, while all sent" "${TARGET[$pair]:--}" ${ALL_SENT[$pair]}
done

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

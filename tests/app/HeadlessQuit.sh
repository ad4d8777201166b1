#!/usr/bin/env bash
# The program headless without --frames, as a server or a player without a display runs it: it keeps to the
# target frame rate, and SIGTERM (then, in a second run, SIGINT) takes the orderly quit path: the loop ends,
# the quit handlers write the save that a fresh start holds only in memory, and the exit code is 0.
#   HeadlessQuit.sh <sunward> <scratch folder>
set -u
bin=$1
home=$2
fail() { echo "FAIL: $*"; exit 1; }

for sig in TERM INT; do
  rm -rf "$home"
  mkdir -p "$home"
  out="$home/out.txt"
  start=$(date +%s.%N)
  SUNWARD_DATA_HOME="$home" "$bin" --headless >"$out" 2>&1 &
  pid=$!
  # Until the load sequence is over (4 s of game time), then a second more.
  for _ in $(seq 1 300); do
    grep -q 'Load sequence done' "$out" && break
    kill -0 "$pid" 2>/dev/null || fail "the program ended by itself: $(tail -5 "$out")"
    sleep 0.1
  done
  grep -q 'Load sequence done' "$out" || { kill -KILL "$pid"; fail "no end of the load sequence in 30 s"; }
  sleep 1
  [ -e "$home/prefs.json" ] && fail "the stored preferences were written before the quit; the test shows nothing"
  kill -s "$sig" "$pid"
  wait "$pid"
  rc=$?
  end=$(date +%s.%N)
  [ "$rc" -eq 0 ] || fail "SIG$sig: exit code $rc (killed rather than quit?)"
  grep -q 'Quitting Velkora' "$out" || fail "SIG$sig: the quit handlers did not run"
  grep -q 'XmlSerializedGameData' "$home/prefs.json" 2>/dev/null || fail "SIG$sig: the save was not written"
  frames=$(sed -n 's/.*Sunward stopped after \([0-9]*\) frames.*/\1/p' "$out")
  [ -n "$frames" ] || fail "SIG$sig: no frame count in the log"
  # Paced at 60 frames a second: at most that many per second of the run, with a second to spare. Unpaced
  # the launch screen goes through thousands a second.
  limit=$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%d", (e - s + 1) * 60 }')
  [ "$frames" -le "$limit" ] || fail "SIG$sig: $frames frames in $(awk -v s="$start" -v e="$end" 'BEGIN{print e-s}') s: not paced"
  echo "SIG$sig: quit in order after $frames frames (at most $limit)"
done

# A counted headless run is not paced: paced, 1200 frames take at least 20 s at 60 a second, so anything under
# 19 s shows the pacer stood aside, however loaded the machine is.
rm -rf "$home"
mkdir -p "$home"
start=$(date +%s)
SUNWARD_DATA_HOME="$home" "$bin" --headless --frames 1200 >"$home/out.txt" 2>&1 || fail "--frames 1200 failed"
elapsed=$(( $(date +%s) - start ))
[ "$elapsed" -lt 19 ] || fail "--frames 1200 took $elapsed s: a counted run must not be paced"
echo "--frames 1200: $elapsed s"

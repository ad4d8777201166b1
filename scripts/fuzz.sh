#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UBSan) in the fuzz preset (build-fuzz/: the
# game's own libraries instrumented, so each target fuzzes the real loader) and runs each one.
#   scripts/fuzz.sh              every target for 60 seconds
#   scripts/fuzz.sh 300          every target for 300 seconds
#   scripts/fuzz.sh 60 xml       only the named targets
# Each target starts from its seeds in fuzz/corpus/<name>/ (plus the files its seed: patterns match) and keeps
# what it finds in build-fuzz/corpus/<name>/; a crash is saved as build-fuzz/artifacts/<name>-crash-... and
# makes the script fail. A target named <name> is fuzz/<name>_fuzz.cpp (listed in fuzz/CMakeLists.txt), with
# the dictionary fuzz/<name>.dict, or the one its dict: field names.
# FUZZ_JOBS targets run side by side (default 1, so each gets a whole core for its time).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-60}
shift || true
only=("$@")
out="$root/build-fuzz"
jobs=${FUZZ_JOBS:-1}

# One line per target: its name, then seed:<glob> patterns (relative to the repository) for extra seed files
# and optionally dict:<name> for a dictionary shared with another target, and timeout:<seconds> for a target whose
# inputs are meant to be long (default 10: past it, an input counts as a hang).
targets=(
  "xml seed:data/**/*.xml"
  "inventory"
  "markup"
  "world seed:fuzz/corpus/xml/world_*.xml seed:data/Worlds/**/*.xml dict:xml"
  # Each input flies 300 frames of a world's event tree, up to the runner's caps: seconds under the sanitizers.
  "events seed:fuzz/corpus/xml/world_*.xml seed:data/Worlds/**/*.xml dict:xml timeout:30"
  "save seed:fuzz/corpus/xml/save.xml dict:xml"
  "scene seed:data/scenes/*.json seed:data/ui/*.json dict:json"
  "prefs dict:json"
  "account dict:json"
  "strings seed:data/Localized/**/*.xml dict:xml"
  "controllers seed:data/ControllerProfiles/*.json dict:json"
  "bindings"
  "image seed:data/**/*.png"
)

seed() {
  local name=$1
  shift
  local dir="$out/seeds/$name" arg file
  rm -rf "$dir"
  mkdir -p "$dir"
  [[ -d "$root/fuzz/corpus/$name" ]] && cp "$root/fuzz/corpus/$name"/* "$dir"/ 2>/dev/null || true
  shopt -s globstar nullglob
  for arg in "$@"; do
    [[ "$arg" == seed:* ]] || continue
    for file in "$root"/${arg#seed:}; do
      [[ -f "$file" ]] && cp "$file" "$dir/$(echo "${file#"$root"/}" | tr '/' '_')"
    done
  done
  shopt -u globstar nullglob
}

run() {
  local name=$1
  shift
  local corpus="$out/corpus/$name" dict=() arg dictName=$name timeout=10
  for arg in "$@"; do
    [[ "$arg" == dict:* ]] && dictName=${arg#dict:}
    [[ "$arg" == timeout:* ]] && timeout=${arg#timeout:}
  done
  mkdir -p "$corpus" "$out/artifacts"
  [[ -f "$root/fuzz/$dictName.dict" ]] && dict=(-dict="$root/fuzz/$dictName.dict")
  echo "== fuzzing $name for ${seconds}s"
  # The largest seed (a screen file) is about 120 kB; inputs may grow a little past it.
  "$out/fuzz/${name}_fuzz" "$corpus" "$out/seeds/$name" "${dict[@]}" -max_total_time="$seconds" -timeout="$timeout" \
    -rss_limit_mb=4096 -max_len=262144 -print_final_stats=1 -artifact_prefix="$out/artifacts/$name-" \
    >"$out/logs/$name.log" 2>&1
}

names=()
for line in "${targets[@]}"; do
  read -r -a words <<<"$line"
  if ((${#only[@]})) && [[ ! " ${only[*]} " == *" ${words[0]} "* ]]; then continue; fi
  names+=("${words[0]}")
done

cd "$root"
echo "== building ${names[*]}"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"${FUZZ_BUILD_JOBS:-6}" --target "${names[@]/%/_fuzz}"

mkdir -p "$out/logs"
failed=()
pids=()
running=()
finish() {
  local pid=$1 name=$2
  if wait "$pid"; then
    echo "== $name: $(grep -E '^Done ' "$out/logs/$name.log" | tail -n 1)"
  else
    echo "== $name: FAILED"
    tail -n 60 "$out/logs/$name.log"
    failed+=("$name")
  fi
}
for line in "${targets[@]}"; do
  read -r -a words <<<"$line"
  name=${words[0]}
  [[ " ${names[*]} " == *" $name "* ]] || continue
  seed "${words[@]}"
  run "${words[@]}" &
  pids+=($!)
  running+=("$name")
  if ((${#pids[@]} >= jobs)); then
    finish "${pids[0]}" "${running[0]}"
    pids=("${pids[@]:1}")
    running=("${running[@]:1}")
  fi
done
while ((${#pids[@]})); do
  finish "${pids[0]}" "${running[0]}"
  pids=("${pids[@]:1}")
  running=("${running[@]:1}")
done

if ((${#failed[@]})); then
  echo "== fuzz targets that failed: ${failed[*]} (inputs in build-fuzz/artifacts/, logs in build-fuzz/logs/)"
  exit 1
fi
echo "== every fuzz target ran without a fault"

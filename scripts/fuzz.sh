#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UBSan) into build-fuzz/ and runs each one.
#   scripts/fuzz.sh              every target for 60 seconds
#   scripts/fuzz.sh 300          every target for 300 seconds
#   scripts/fuzz.sh 60 xml       only the named targets
# Each target starts from its seeds in fuzz/corpus/<name>/ (plus the files its seed: patterns match) and keeps
# what it finds in build-fuzz/corpus/<name>/; a crash is saved as build-fuzz/artifacts/<name>-crash-... and
# makes the script fail. A target named <name> is fuzz/<name>_fuzz.cpp, with the dictionary fuzz/<name>.dict
# if there is one.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-60}
shift || true
only=("$@")
out="$root/build-fuzz"
cxx=${FUZZ_CXX:-clang++}

# One line per target: its name, then the sources it needs (a .proto is compiled with protoc first),
# libraries (-l...), and seed:<glob> patterns (relative to the repository) for extra seed files.
targets=(
  "xml fuzz/xml_fuzz.cpp engine/io/xml/XmlValues.cpp engine/io/xml/XmlWriter.cpp engine/io/xml/XmlReader.cpp engine/io/Log.cpp -lpugixml seed:data/**/*.xml"
  "inventory fuzz/inventory_fuzz.cpp engine/io/Inventory.proto engine/io/InventoryMessage.cpp -lprotobuf-lite"
  "markup fuzz/markup_fuzz.cpp engine/widgets/UIText.cpp"
)

flags=(-std=c++20 -O1 -g -fno-omit-frame-pointer -ffp-contract=off
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
  -I"$root" -I"$out/gen")

build() {
  local name=$1
  shift
  local sources=() libs=() arg
  for arg in "$@"; do
    case "$arg" in
      seed:*) ;;
      -l*) libs+=("$arg") ;;
      *.proto)
        mkdir -p "$out/gen"
        protoc --proto_path="$root" --cpp_out="$out/gen" "$root/$arg"
        sources+=("$out/gen/${arg%.proto}.pb.cc")
        ;;
      *) sources+=("$root/$arg") ;;
    esac
  done
  echo "== building ${name}_fuzz"
  "$cxx" "${flags[@]}" "${sources[@]}" "${libs[@]}" -o "$out/${name}_fuzz"
}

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
  local corpus="$out/corpus/$name" dict=()
  mkdir -p "$corpus" "$out/artifacts"
  [[ -f "$root/fuzz/$name.dict" ]] && dict=(-dict="$root/fuzz/$name.dict")
  echo "== fuzzing $name for ${seconds}s"
  "$out/${name}_fuzz" "$corpus" "$out/seeds/$name" "${dict[@]}" -max_total_time="$seconds" -timeout=10 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix="$out/artifacts/$name-"
}

mkdir -p "$out"
failed=()
for line in "${targets[@]}"; do
  read -r -a words <<<"$line"
  name=${words[0]}
  if ((${#only[@]})) && [[ ! " ${only[*]} " == *" $name "* ]]; then continue; fi
  build "${words[@]}"
  seed "${words[@]}"
  run "$name" || failed+=("$name")
done

if ((${#failed[@]})); then
  echo "== fuzz targets that failed: ${failed[*]} (inputs in build-fuzz/artifacts/)"
  exit 1
fi
echo "== every fuzz target ran without a fault"

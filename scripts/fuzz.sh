#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (in build-fuzz/ beside the normal build, or
# $FUZZ_BUILD_DIR) and runs each on its corpus for a while:
#   scripts/fuzz.sh [SECONDS]     30 seconds each unless given
# New inputs go to a scratch copy of each corpus; a crash fails the script, with the input that
# caused it left in build-fuzz/findings/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${FUZZ_BUILD_DIR:-${BUILD_DIR:-$root/build}-fuzz}"
seconds="${1:-30}"

"$root/scripts/deps.sh"
# The compiler and its fuzzing runtime, which only this script needs.
missing=()
for p in clang libclang-rt-14-dev; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE= -DCMAKE_CXX_FLAGS="-O1 -g1" \
  -DCMAKE_CXX_COMPILER=clang++ -DDNX_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
targets=$(sed -n 's/^    \([A-Za-z]*\) dnx_[a-z]*)\{0,1\}$/\1/p' "$root/fuzz/CMakeLists.txt")
cmake --build "$build" --target $(printf '%sFuzz ' $targets) -- -j"$(nproc)"

export ASAN_OPTIONS="detect_leaks=1"
export LSAN_OPTIONS="suppressions=$root/scripts/sanitize/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
findings="$build/findings"
mkdir -p "$findings"
for name in $targets; do
  scratch="$(mktemp -d)"
  dict=()
  [ -f "$root/fuzz/$name.dict" ] && dict=(-dict="$root/fuzz/$name.dict")
  echo "== $name: ${seconds}s"
  status=0
  "$build/bin/${name}Fuzz" "${dict[@]}" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$findings/$name-" "$scratch" "$root/fuzz/corpus/$name" \
    2>"$findings/$name.log" || status=$?
  rm -rf "$scratch"
  # 77: the target cannot run on this host (it says why); everything else but 0 is a finding.
  if [ "$status" -eq 77 ]; then
    echo "   skipped: $(tail -n 1 "$findings/$name.log")"
  elif [ "$status" -ne 0 ]; then
    tail -n 40 "$findings/$name.log"
    echo "== $name failed (exit $status); inputs in $findings" >&2
    exit 1
  else
    grep -E '^stat::number_of_executed_units' "$findings/$name.log" | sed 's/^/   /'
  fi
done

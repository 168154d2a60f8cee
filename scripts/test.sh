#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through ctest.
#   scripts/test.sh                            the normal build, in build/ (or $BUILD_DIR)
#   scripts/test.sh --sanitize[=KIND] [LAYER]  address (ASan and UBSan) and thread (TSan)
#       builds, each in its own folder beside the normal one; KIND picks one of them. With layer
#       names (engine cli ...) only those test programs are built and run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"

kinds=()
case "${1:-}" in
  --sanitize) kinds=(address thread); shift ;;
  --sanitize=*) kinds=("${1#--sanitize=}"); shift ;;
esac

"$root/scripts/deps.sh"
export QT_QPA_PLATFORM=offscreen

if [ ${#kinds[@]} -eq 0 ]; then
  "$root/scripts/build.sh"
  # The tests of real drives need the system's disk service: the rig gives them one of their own.
  "$root/scripts/disk-rig.sh" run ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
  exit 0
fi

# A sanitizer's finding fails the test program that met it, with its report on stderr.
export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$root/scripts/sanitize/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="suppressions=$root/scripts/sanitize/tsan.supp:second_deadlock_stack=1:halt_on_error=1"
layers=("$@")
for kind in "${kinds[@]}"; do
  dir="$build-$kind"
  echo "== $kind sanitizer build in $dir"
  # Light optimisation and line tables only: quicker to build, and enough for the reports.
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE= -DCMAKE_CXX_FLAGS="-O1 -g1" \
    -DDNX_SANITIZE="$kind" >/dev/null
  if [ ${#layers[@]} -eq 0 ]; then
    cmake --build "$dir" -- -j"$(nproc)"
    ctest --test-dir "$dir" --output-on-failure -j"$(nproc)"
  else
    # The example project is input to the command-line tests.
    cmake --build "$dir" --target examples "${layers[@]/%/_tests}" -- -j"$(nproc)"
    for layer in "${layers[@]}"; do
      (cd "$dir/tests" && "../bin/${layer}_tests")
    done
  fi
done

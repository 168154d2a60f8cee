#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program with the bundled example project (or
# the files given). Without a display it runs the example project through dnxcopy-cli.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
build="${BUILD_DIR:-$root/build}"

example="$build/examples/Example.dnxcopy"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$build/bin/dnxcopy" ]; then
    exec "$build/bin/dnxcopy" "${@:-$example}"
fi

cli="$build/bin/dnxcopy-cli"
echo "== dnxcopy-cli show $example"
"$cli" show "$example"

dests="$(mktemp -d)"
trap 'rm -rf "$dests"' EXIT
mkdir -p "$dests/one" "$dests/two" "$dests/three"
echo "== dnxcopy-cli copy $example onto three folders"
"$cli" copy --log "$dests/main.log" "$example" "$dests/one" "$dests/two" "$dests/three"
echo "== dnxcopy-cli verify $example"
"$cli" verify --log "$dests/main.log" "$example" "$dests/one" "$dests/two" "$dests/three"

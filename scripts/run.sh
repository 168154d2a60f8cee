#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program. Without a desktop window (none is
# built yet, or no display) it runs the bundled example project through dnxcopy-cli.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
build="${BUILD_DIR:-$root/build}"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$build/src/app/dnxcopy" ]; then
    exec "$build/src/app/dnxcopy" "$@"
fi

cli="$build/src/cli/dnxcopy-cli"
example="$build/examples/Example.dnxcopy"
echo "== dnxcopy-cli show $example"
"$cli" show "$example"

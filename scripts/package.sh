#!/usr/bin/env bash
# Builds the Debian package build/dnxcopy_<version>_<arch>.deb (or in $BUILD_DIR) with CPack:
# what it needs is installed first, then only the programs, the manual pages, the completion,
# the changelog and the user guide are built.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"

"$root/scripts/deps.sh"
# The changelog's date is the last commit's, so that the same sources make the same package.
if [ -z "${SOURCE_DATE_EPOCH:-}" ] && git -C "$root" rev-parse HEAD >/dev/null 2>&1; then
  SOURCE_DATE_EPOCH="$(git -C "$root" log -1 --format=%ct)"
  export SOURCE_DATE_EPOCH
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" >/dev/null
targets=(dnxcopy dnxcopy-cli reference package_changelog)
# The guide is built only where its tools are; without them the package has no PDF.
if cmake --build "$build" --target help | grep -q '^user_guide:'; then
  targets+=(user_guide)
fi
cmake --build "$build" --target "${targets[@]}" -- -j"$(nproc)"
(cd "$build" && cpack --config CPackConfig.cmake >/dev/null)
version="$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")"
package="$build/dnxcopy_${version}_$(dpkg --print-architecture).deb"
[ -f "$package" ] || { echo "cpack made no $package" >&2; exit 1; }
echo "$package"

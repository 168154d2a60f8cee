#!/usr/bin/env bash
# Checks the Debian package as a user meets it, on this machine, as root: lintian reports no error,
# the package installs, "dnxcopy-cli help", "man dnxcopy-cli" and the completion of
# "dnxcopy-cli co<Tab>" work, and removing and purging it leaves none of its files behind.
# Not part of ctest: it installs into /usr. A machine that already has dnxcopy is left alone.
#   tests/install/PackageTest.sh [PACKAGE]     (default: the one scripts/package.sh makes)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
[ "$(id -u)" -eq 0 ] || { echo "run as root: it installs the package" >&2; exit 2; }
if dpkg -s dnxcopy >/dev/null 2>&1; then
  echo "dnxcopy is installed already; remove it first, this check installs its own" >&2
  exit 2
fi
package="${1:-$("$root/scripts/package.sh" | tail -n 1)}"

missing=()
for p in lintian man-db bash-completion; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

echo "== lintian"
report="$(lintian "$package" 2>&1 | grep -v 'root privileges' || true)"
[ -z "$report" ] || echo "$report"
! grep -q '^E:' <<<"$report" || fail "lintian reports errors"

echo "== install"
trap 'dpkg --purge dnxcopy >/dev/null 2>&1 || true' EXIT
dpkg -i "$package"
files="$(dpkg -L dnxcopy)"

echo "== dnxcopy-cli help"
user="$(mktemp -d)"
help="$(DNXCOPY_USER_DIR="$user" dnxcopy-cli help)" || fail "dnxcopy-cli help exits $?"
rm -rf "$user"
grep -q '^  copy ' <<<"$help" || fail "dnxcopy-cli help lists no copy command"

echo "== man"
for page in dnxcopy-cli dnxcopy; do
  text="$(MANWIDTH=80 man -P cat "$page" 2>&1)" || fail "man $page exits $?: $text"
  grep -q 'ENVIRONMENT' <<<"$text" || fail "man $page shows no ENVIRONMENT section"
done

echo "== completion"
# As an interactive shell with bash-completion finds it: loaded on first use from its folder.
offered="$(bash --norc -c '
  source /usr/share/bash-completion/bash_completion
  __load_completion dnxcopy-cli || exit 1
  complete -p dnxcopy-cli >&2
  COMP_WORDS=(dnxcopy-cli co) COMP_CWORD=1
  _dnxcopy_cli
  echo "${COMPREPLY[*]}"')" || fail "no completion is loaded for dnxcopy-cli"
[ "$offered" = "copy" ] || fail "dnxcopy-cli co<Tab> offers \"$offered\", not \"copy\""

echo "== remove and purge"
dpkg -r dnxcopy
dpkg --purge dnxcopy
trap - EXIT
! dpkg -s dnxcopy >/dev/null 2>&1 || fail "dnxcopy is still known to dpkg"
while IFS= read -r path; do
  # Folders the system shares with other packages stay.
  if [ -e "$path" ] && ! [ -d "$path" ]; then fail "left behind: $path"; fi
  if [ -d "$path" ] && [[ $path == */dnxcopy ]]; then fail "left behind: $path"; fi
done <<<"$files"

[ "$failures" -eq 0 ] && echo "package check passed" || exit 1

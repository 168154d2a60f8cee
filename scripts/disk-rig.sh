#!/usr/bin/env bash
# The system's disk service for tests: a private system bus, udevd (when none runs) and udisksd,
# so that image files attached as loop devices behave as drives do on a desktop.
#   scripts/disk-rig.sh run COMMAND [ARG...]   starts the rig, runs COMMAND with
#       DBUS_SYSTEM_BUS_ADDRESS pointing at it, stops the rig, exits with COMMAND's code
#   scripts/disk-rig.sh start DIR              starts it with its files in DIR and prints the
#       line to export; scripts/disk-rig.sh stop DIR ends what start began
# Without root or the service's programs COMMAND runs without the rig, and the tests that need
# it skip with their reason. Only loop devices of the tests' own image files are ever attached.
set -euo pipefail

udisksd=/usr/libexec/udisks2/udisksd
udevd=/lib/systemd/systemd-udevd

unavailable() {
  if [ "$(id -u)" -ne 0 ]; then echo "the disk service needs root"; return; fi
  for p in dbus-daemon "$udisksd" "$udevd" udevadm; do
    command -v "$p" >/dev/null 2>&1 || { echo "$p is not installed"; return; }
  done
  [ -e /dev/loop-control ] || echo "this machine has no loop devices"
}

start() {
  local dir=$1
  mkdir -p "$dir"
  cat >"$dir/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$dir/bus.sock</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="root"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
EOF
  # Its own output goes to a file: a forked daemon holding the caller's pipe would never let it end.
  dbus-daemon --config-file="$dir/bus.conf" --fork --print-pid=3 3>"$dir/dbus.pid" >"$dir/dbus.log" 2>&1
  local address="unix:path=$dir/bus.sock"
  # Only a udevd that answers counts: one that has ended but is not yet reaped still shows in the
  # process list, and the service would wait for it in vain.
  if ! udevadm control --ping --timeout=2 >/dev/null 2>&1; then
    "$udevd" --daemon >/dev/null 2>&1
    pgrep -n -x systemd-udevd >"$dir/udevd.pid"
    udevadm trigger --subsystem-match=block --action=add >/dev/null 2>&1 || true
    udevadm settle --timeout=30 || true
  fi
  DBUS_SYSTEM_BUS_ADDRESS=$address "$udisksd" >"$dir/udisksd.log" 2>&1 &
  echo $! >"$dir/udisksd.pid"
  for _ in $(seq 100); do
    if DBUS_SYSTEM_BUS_ADDRESS=$address dbus-send --system --print-reply --reply-timeout=1000 --dest=org.freedesktop.DBus \
        /org/freedesktop/DBus org.freedesktop.DBus.GetNameOwner string:org.freedesktop.UDisks2 \
        >/dev/null 2>&1; then
      echo "DBUS_SYSTEM_BUS_ADDRESS=$address"
      return 0
    fi
    sleep 0.1
  done
  echo "udisksd did not come up:" >&2
  cat "$dir/udisksd.log" >&2
  stop "$dir"
  return 1
}

stop() {
  local dir=$1
  for f in udisksd udevd dbus; do
    [ -s "$dir/$f.pid" ] && kill "$(cat "$dir/$f.pid")" 2>/dev/null || true
    rm -f "$dir/$f.pid"
  done
}

case "${1:-}" in
  start) [ -z "$(unavailable)" ] || { unavailable >&2; exit 1; }; start "$2" ;;
  stop) stop "$2" ;;
  run)
    shift
    # One rig at a time on a machine: a second would share the first one's udevd and lose it when
    # the first one stops. The lock is not held by the daemons the rig forks.
    if [ -z "${DNX_DISK_RIG_LOCKED:-}" ] && [ -z "$(unavailable)" ]; then
      DNX_DISK_RIG_LOCKED=1 exec flock -o "${TMPDIR:-/tmp}/dnx-disk-rig.lock" "$0" run "$@"
    fi
    why=$(unavailable)
    if [ -n "$why" ]; then
      echo "disk-rig: not started ($why); the tests that need it skip" >&2
      exec "$@"
    fi
    dir=$(mktemp -d /tmp/dnx-disk-rig.XXXXXX)
    line=$(start "$dir")
    export "${line?}"
    trap 'stop "$dir"; rm -rf "$dir"' EXIT
    set +e
    "$@"
    code=$?
    set -e
    exit $code
    ;;
  *) echo "usage: $0 run COMMAND... | start DIR | stop DIR" >&2; exit 2 ;;
esac

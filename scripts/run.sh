#!/usr/bin/env bash
# Installs what the program needs, builds it and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOTRIX3_TESTS=OFF -DMOTRIX3_BENCH=OFF >/dev/null
# Only what runs here: a piece still in progress elsewhere in the tree cannot stop the program.
cmake --build build/release -j "$(nproc)" --target motrix3 motrix3-sim

# Give the dialout group the scanner's port and keep ModemManager off it, where this machine
# lets us (root or password-less sudo, and a running udev).
install_udev_rule() {
  local rule=resources/udev/60-motrix3-scanner.rules dest=/etc/udev/rules.d/60-motrix3-scanner.rules
  local sudo=""
  [ -d /etc/udev/rules.d ] || return 0
  cmp -s "$rule" "$dest" && return 0
  if [ "$(id -u)" -ne 0 ]; then
    sudo -n true 2>/dev/null || { echo "run.sh: to use a real scanner as this user, install $rule into /etc/udev/rules.d and join the dialout group" >&2; return 0; }
    sudo="sudo -n"
  fi
  $sudo install -m 0644 "$rule" "$dest" && { $sudo udevadm control --reload-rules 2>/dev/null || true; }
}
install_udev_rule

# True when a scanner's USB serial port is present (its vendor id, or its product name).
scanner_plugged() {
  local tty usb
  for tty in /sys/class/tty/ttyACM* /sys/class/tty/ttyUSB*; do
    [ -e "$tty/device" ] || continue
    usb=$(readlink -f "$tty/device/..")
    case "$(cat "$usb/idVendor" 2>/dev/null)" in 2956|0461) return 0 ;; esac
    grep -qi "scanner usbcdc" "$usb/product" 2>/dev/null && return 0
  done
  return 1
}

# With no scanner plugged in (and no port named by hand), a simulated scanner holding a finished
# recording stands in for it: the program identifies it, asks for the plate and downloads.
if [ -z "${MOTRIX3_SCANNER_PORT:-}" ] && ! scanner_plugged; then
  coproc SIM { exec build/release/sim/motrix3-sim --demo-recording 10; }
  sim_pid=$SIM_PID
  trap 'kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true' EXIT
  if ! read -r -t 10 -u "${SIM[0]}" port || [ ! -e "$port" ]; then
    echo "run.sh: the scanner simulator did not start" >&2
    exit 1
  fi
  echo "run.sh: no scanner plugged in; a simulated one with a recording is at $port" >&2
  export MOTRIX3_SCANNER_PORT=$port
  build/release/app/motrix3 "$@"
  exit $?
fi
exec build/release/app/motrix3 "$@"

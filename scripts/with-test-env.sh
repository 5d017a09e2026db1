#!/usr/bin/env bash
# Runs a command inside a private test environment: an Xvfb display, a D-Bus session,
# and a PulseAudio daemon with null sinks and a null source. Everything is stopped when
# the command ends. Usage: scripts/with-test-env.sh <command> [args...]
set -euo pipefail

work=$(mktemp -d /tmp/tavik-env.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# Display: Xvfb picks a free display number and reports it.
exec 5>"$work/display"
Xvfb -displayfd 5 -screen 0 1920x1080x24 -nolisten tcp +extension RANDR >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$work/display")"

# Session bus (GTK, WebKit and the Secret Service look for it).
eval "$(dbus-launch --sh-syntax)"
pids+=("$DBUS_SESSION_BUS_PID")

# A private, unlocked keyring. Left to the bus, the Secret Service would start a daemon
# that asks for a new keyring's password in a dialog nobody answers. Tests that run
# their own keyring daemon ask for none with TAVIK_TEST_KEYRING=0.
if [ "${TAVIK_TEST_KEYRING:-1}" != "0" ]; then
  mkdir -p "$work/keyring-data"
  printf 'tavik-test' | XDG_DATA_HOME="$work/keyring-data" \
    gnome-keyring-daemon --foreground --unlock --components=secrets >"$work/keyring.env" 2>"$work/keyring.log" &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$work/keyring.env" ] && break; sleep 0.05; done
fi

# Sound server: private runtime directory, null sinks whose monitors give loopback.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export PULSE_RUNTIME_PATH="$XDG_RUNTIME_DIR/pulse"
export PULSE_STATE_PATH="$work/pulse-state"
cat >"$work/pulse.pa" <<'PA'
load-module module-native-protocol-unix
load-module module-null-sink sink_name=speakers sink_properties=device.description=Speakers rate=48000 channels=2 format=float32le
load-module module-null-sink sink_name=headset sink_properties=device.description=Headset rate=44100 channels=2 format=s16le
load-module module-null-source source_name=microphone description=Microphone rate=16000 channels=1 format=s16le
set-default-sink speakers
set-default-source microphone
PA
pulseaudio --daemonize=no --exit-idle-time=-1 -n -F "$work/pulse.pa" --log-target=file:"$work/pulse.log" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.05; done
pactl info >/dev/null 2>&1 || { echo "PulseAudio did not start" >&2; cat "$work/pulse.log" >&2; exit 1; }

export TAVIK_TEST_ENV=1
set +e
"$@"
status=$?
set -e
exit $status

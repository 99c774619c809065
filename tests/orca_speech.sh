#!/usr/bin/env bash
# The program under the desktop's screen reader, Orca, with its speech switched off and every sentence it would
# speak written to its debug log: a short game played by keys, each press checked by what Orca would have said.
# Usage: orca_speech.sh PROGRAM
# Every wait ends on a line in Orca's log, or when the program or Orca has ended; the test's timeout in CTest is the
# only bound of time.
set -euo pipefail
program=$1
source "$(cd "$(dirname "$0")" && pwd)/desktop_session.sh"

# What a failing run shows: what Orca would have said, and the program's output.
report() {
  echo "--- what Orca would have said" >&2
  grep -a "SPEECH OUTPUT" "$work/orca.log" | sed 's/^[0-9:.]* - //' >&2 || true
  echo "--- program output" >&2
  cat "$work/program.log" >&2 || true
}
# How many times Orca would have said something holding the words (a pattern of grep).
said() { grep -ac "SPEECH OUTPUT: '.*$1" "$work/orca.log" || true; }
# Waits until Orca has said the words n times in all.
hear() {
  local words=$1 n=${2:-1}
  until_ok "Orca said \"$words\"" sh -c "[ \"\$(grep -ac \"SPEECH OUTPUT: '.*\$0\" \"\$1\")\" -ge \"\$2\" ]" \
    "$words" "$work/orca.log" "$n"
}
key() { xdotool key --clearmodifiers "$@"; }

start_desktop
export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run LANG=C LC_ALL=C
mkdir -m 700 "$work/run"

# Orca without speech, its log written line by line (Orca opens it with a buffer).
mkdir "$work/prefs"
cat >"$work/prefs/orca-customizations.py" <<'PY'
import orca.speech
orca.speech.init = lambda: None
import orca.debug
if orca.debug.debugFile:
    orca.debug.debugFile.reconfigure(line_buffering=True)
PY
touch "$work/orca.log"
orca --debug-file="$work/orca.log" -u "$work/prefs" >"$work/orca.out" 2>&1 &
pids+=($!)
watch=("$!")
# Its listeners are registered before it says that it is on.
hear "Screen reader on."

QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb "$program" >"$work/program.log" 2>&1 &
pids=("$!" "${pids[@]}")
watch+=("$!")
hear "Tarmelune"

# The stock before the first game asks for one: game 17, typed into the number field.
key Left
hear "Kartenstapel, neues Spiel"
key Return
hear "Spielnummer"
key ctrl+a
xdotool type 17
key Return
hear "Spiel 17, noch 54 Karten im Stapel"

# A run taken and given up, a deal.
key 1
hear "Spalte 1"
key Return
hear " genommen"
key Escape
hear "Auswahl aufgehoben"
key Left
hear "Kartenstapel, noch 54 Karten"
key Return
hear "Nachgelegt, noch 44 Karten"

# The hint's words with the run it chose, then the solver plays the game out to its end.
key F2
hear "Tipp: "
key F3
hear "Die Lösung wird vorgespielt"
hear "Familie .* weggelegt, 1 von 8"
hear "Geschafft!"

# Each press was told once, and the same words after another press again.
[ "$(said 'Nachgelegt, noch 44 Karten')" -eq 1 ] || fail "the deal was told $(said 'Nachgelegt, noch 44 Karten') times"
[ "$(said 'Auswahl aufgehoben')" -ge 1 ] || fail "giving up was not told"
echo "OK: Orca told what every press did"

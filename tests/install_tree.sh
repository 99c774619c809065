#!/usr/bin/env bash
# Installs the built program into a temporary prefix and checks what a desktop needs: the programs in games/, the
# card set and the verdict table, the menu entry starting the installed program, the icons, the AppStream data, each valid, the manual
# pages and the copyright file; then starts the installed program from / with a data directory of its own and checks
# its command line.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "FAIL: $*" >&2; exit 1; }
for f in games/tarmelune games/tarmelune-solve share/tarmelune/set/back.bmp share/tarmelune/set/s13.bmp share/tarmelune/verdicts.txt \
  share/applications/org.tarmelune.Tarmelune.desktop share/metainfo/org.tarmelune.Tarmelune.metainfo.xml \
  share/man/man6/tarmelune.6.gz share/man/man6/tarmelune-solve.6.gz \
  share/doc/tarmelune/copyright share/doc/tarmelune/changelog.gz; do
  [ -f "$prefix/$f" ] || fail "$f is not installed"
done
[ "$(ls "$prefix/share/tarmelune/set" | wc -l)" -eq 53 ] || fail "the card set is not complete"
for size in 16 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/tarmelune.png"
  [ -f "$icon" ] || fail "no ${size}px icon"
  file "$icon" | grep -q "PNG image data, $size x $size" || fail "the ${size}px icon has another size"
done

desktop-file-validate "$prefix/share/applications/org.tarmelune.Tarmelune.desktop"
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/org.tarmelune.Tarmelune.metainfo.xml"
# The menu entry names the installed program by its full path.
exec_line=$(grep '^Exec=' "$prefix/share/applications/org.tarmelune.Tarmelune.desktop")
[ "$exec_line" = "Exec=$prefix/games/tarmelune" ] || fail "the menu entry says $exec_line"
for page in tarmelune tarmelune-solve; do
  gzip -t "$prefix/share/man/man6/$page.6.gz" || fail "$page.6.gz is not a gzip file"
done

# The installed program answers its command line from any directory, without a display.
cd /
export XDG_DATA_HOME="$prefix/data"
"$prefix/games/tarmelune" --version | grep -q '^tarmelune [0-9]' || fail "--version"
"$prefix/games/tarmelune" --help | grep -q -- '--version' || fail "--help"
status=0
"$prefix/games/tarmelune" --no-such-option 2>"$prefix/err" || status=$?
[ "$status" -eq 2 ] || fail "an unknown option ends with status $status, not 2"
grep -q 'no-such-option' "$prefix/err" || fail "the message does not name the unknown option"
echo "install tree complete"

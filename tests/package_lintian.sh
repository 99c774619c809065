#!/usr/bin/env bash
# Builds the Debian package from the build tree and checks it the way Debian does: lintian must report no error
# and no warning, and the package must hold the programs in /usr/games, a menu entry that starts them from there,
# the manual pages, the copyright file and the changelog.
set -euo pipefail
build=$1
cpack=${2:-cpack}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cpack" -G DEB -B "$out" --config "$build/CPackConfig.cmake" >"$out/cpack.log" 2>&1 || { cat "$out/cpack.log"; fail "cpack"; }
deb=$(ls "$out"/*.deb)

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/games/tarmelune ./usr/games/tarmelune-solve \
  ./usr/share/man/man6/tarmelune.6.gz ./usr/share/man/man6/tarmelune-solve.6.gz \
  ./usr/share/doc/tarmelune/copyright ./usr/share/doc/tarmelune/changelog.gz \
  ./usr/share/tarmelune/set/back.bmp ./usr/share/applications/org.tarmelune.Tarmelune.desktop; do
  grep -qxF "$f" <<<"$contents" || fail "$f is not in the package"
done
if grep -q '^\./usr/bin/' <<<"$contents"; then fail "a program is in /usr/bin"; fi
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/applications/org.tarmelune.Tarmelune.desktop |
  grep -qx 'Exec=/usr/games/tarmelune' || fail "the menu entry does not start /usr/games/tarmelune"

# Lintian refuses to run as root unless told that this is meant.
args=(--display-info)
[ "$(id -u)" -ne 0 ] || args+=(--allow-root)
status=0
lintian "${args[@]}" --fail-on error,warning "$deb" >"$out/lintian.log" 2>&1 || status=$?
cat "$out/lintian.log"
if grep -qE '^[EW]: ' "$out/lintian.log"; then fail "lintian reports errors or warnings"; fi
[ "$status" -eq 0 ] || fail "lintian ended with status $status"
echo "package clean: $(basename "$deb")"

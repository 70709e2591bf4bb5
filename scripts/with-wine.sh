#!/usr/bin/env bash
# with-wine.sh PROGRAM.exe [ARGS...]
# Runs a Windows test program under wine, in the prefix named by LUMAROQ_WINEPREFIX (made on first
# use), with a private X server for the windows it makes (large enough for a 1920 x 1080 window).
# Runs in one prefix take turns: wine's desktop lives as long as its server and keeps the display it
# started on, so each run ends the server it used. The exit code is the program's.
set -u
export WINEPREFIX="${LUMAROQ_WINEPREFIX:?LUMAROQ_WINEPREFIX names the wine prefix}"
export WINEDEBUG=-all
# No downloads of wine's .NET and HTML engines.
export WINEDLLOVERRIDES="mscoree,mshtml="

displayfile=$(mktemp "${TMPDIR:-/tmp}/lumaroq-display.XXXXXX")
Xvfb -displayfd 3 -screen 0 2560x1600x24 -nolisten tcp 3>"$displayfile" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null' EXIT
for _ in $(seq 1 250); do
    [ -s "$displayfile" ] && break
    sleep 0.02
done
export DISPLAY=":$(head -n1 "$displayfile")"
rm -f "$displayfile"

mkdir -p "$WINEPREFIX"
exec 9>"$WINEPREFIX.lock"
flock 9
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i >/dev/null 2>&1 </dev/null 9>&-
fi
wine "$@" 9>&-
rc=$?
wineserver -k >/dev/null 2>&1
wineserver -w >/dev/null 2>&1
exit $rc

#!/usr/bin/env bash
# install_test.sh BUILD_DIR: installs the build into a temporary prefix and
# checks the installed terminal as a user meets it. Tools the test needs
# (Xvfb, xdotool, ImageMagick, desktop-file-validate, appstreamcli) come
# with scripts/packages.txt; outside the CI (CV_CI unset) a missing one skips
# its part with a message instead of failing.
set -uo pipefail
BUILD=$(cd "$1" && pwd)
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
IN_CI=${CV_CI:-}
WORK=$(mktemp -d "${TMPDIR:-/tmp}/cvinstall.XXXXXX")
PREFIX="$WORK/prefix"
status=0
SERVER_PID="" XVFB_PID=""
TERMINALS=()

cleanup() {
  cd /
  local pid
  for pid in "${TERMINALS[@]}" $SERVER_PID $XVFB_PID; do kill "$pid" 2>/dev/null; done
  for pid in "${TERMINALS[@]}" $SERVER_PID $XVFB_PID; do
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null
  done
  [[ -n "${CV_INSTALL_TEST_KEEP:-}" ]] && cp "$WORK"/*.log "$CV_INSTALL_TEST_KEEP/" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  status=1
}
# have TOOL PACKAGE: whether TOOL is there; without it outside the CI says
# what is skipped, in the CI fails.
have() {
  command -v "$1" >/dev/null && return 0
  if [[ -n "$IN_CI" ]]; then
    fail "$1 is missing (package $2 of scripts/packages.txt)"
  else
    echo "SKIP: $1 is missing (apt install $2): ${3:-its checks} skipped"
  fi
  return 1
}

# ---- the install: from the build folder as it is
if ! cmake --install "$BUILD" --prefix "$PREFIX" >"$WORK/install.log" 2>&1; then
  cat "$WORK/install.log"
  echo "FAIL: cmake --install (build Cv32, Cv32Launcher and quote-server first)"
  exit 1
fi
for f in bin/Cv32 bin/Cv32Launcher bin/corvanti-demo libexec/corvanti/quote-server \
  share/corvanti/quote-server/seed.txt share/applications/org.corvanti.Corvanti.desktop \
  share/metainfo/org.corvanti.Corvanti.metainfo.xml share/icons/hicolor/scalable/apps/org.corvanti.Corvanti.svg \
  share/corvanti/screenshots/demo.png; do
  [[ -f "$PREFIX/$f" ]] || fail "not installed: $f"
done
for size in 16 22 24 32 48 64 128 256; do
  png="$PREFIX/share/icons/hicolor/${size}x${size}/apps/org.corvanti.Corvanti.png"
  # The PNG header gives width and height at bytes 16..23.
  if [[ ! -f "$png" ]]; then
    fail "not installed: the ${size}px icon"
  elif [[ "$(od -An -tx1 -j16 -N8 "$png" | tr -d ' \n')" != "$(printf '%08x%08x' "$size" "$size")" ]]; then
    fail "the ${size}px icon is not ${size}x${size}"
  fi
done
# Nothing installed may lead back to the build or source folders: the text
# files name neither.
if grep -rlF -e "$BUILD" -e "$(cd "$BUILD/.." && pwd)/tools" "$PREFIX/share" "$PREFIX/bin/corvanti-demo"; then
  fail "installed files name the build or source folder"
fi

# ---- the command lines say what they take (no display needed)
help=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$PREFIX/bin/Cv32" --help 2>&1) || fail "Cv32 --help failed"
for opt in --demo-chart --demo-monitor --help CORVANTI_HOME Cv32Launcher; do
  grep -qF -- "$opt" <<<"$help" || fail "Cv32 --help does not mention $opt"
done
help=$("$PREFIX/libexec/corvanti/quote-server" --help 2>&1) || fail "quote-server --help failed"
for opt in --port --seed --tick-ms --max-seconds --random-seed --files --password-env --clock --access --delay \
  --notices --requests-log --trades --no-prompt --verbose --help; do
  grep -qF -- "  $opt" <<<"$help" || fail "quote-server --help does not list $opt"
done
# Its default seed is the one installed with it, not the build's.
seed=$(sed -n 's/.*symbols and values (default \(.*\))$/\1/p' <<<"$help")
[[ -n "$seed" && "$(readlink -f "$seed")" == "$PREFIX/share/corvanti/quote-server/seed.txt" ]] ||
  fail "quote-server's default seed is '$seed', not the installed one"
help=$("$PREFIX/bin/corvanti-demo" --help 2>&1) || fail "corvanti-demo --help failed"
for opt in --reset --home --help; do
  grep -qF -- "$opt" <<<"$help" || fail "corvanti-demo --help does not list $opt"
done

# ---- the desktop's validators on the installed files
DESKTOP="$PREFIX/share/applications/org.corvanti.Corvanti.desktop"
if have desktop-file-validate desktop-file-utils "the desktop entry's validation"; then
  desktop-file-validate "$DESKTOP" || fail "desktop-file-validate"
fi
if have appstreamcli appstream "the metadata's validation"; then
  appstreamcli validate --no-net "$PREFIX/share/metainfo/org.corvanti.Corvanti.metainfo.xml" ||
    fail "appstreamcli validate"
fi
grep -qx 'Categories=Office;Finance;' "$DESKTOP" || fail "the desktop entry's categories"
EXEC=$(sed -n 's/^Exec=//p' "$DESKTOP")
ICON=$(sed -n 's/^Icon=//p' "$DESKTOP")
[[ "$EXEC" == Cv32Launcher ]] || fail "the desktop entry starts '$EXEC', not the launcher"
[[ -f "$PREFIX/share/icons/hicolor/256x256/apps/$ICON.png" ]] || fail "the desktop entry's icon $ICON is not installed"

# ---- the installed programs against the installed loopback server
tools_ok=1
have Xvfb xvfb "the runs of the installed terminal" || tools_ok=0
have xdotool xdotool "the runs of the installed terminal" || tools_ok=0
have import imagemagick "the runs of the installed terminal" || tools_ok=0
if ((!tools_ok)); then
  ((status)) && exit 1
  [[ -n "$IN_CI" ]] && exit 1
  echo "SKIP: the installed terminal was not run"
  exit 77
fi
CONVERT=convert
[[ -x /usr/bin/convert ]] && CONVERT=/usr/bin/convert

exec 3>"$WORK/display"
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
exec 3>&-
for _ in $(seq 100); do [[ -s "$WORK/display" ]] && break; sleep 0.1; done
[[ -s "$WORK/display" ]] || { cat "$WORK/xvfb.log"; fail "Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -n 1 "$WORK/display")"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
# Widgets only: no OpenGL integration, whose driver (loaded and unloaded at
# run time) keeps allocations the leak check cannot name.
export QT_XCB_GL_INTEGRATION=none

# From the root folder: nothing may depend on the current one.
cd /
"$PREFIX/libexec/corvanti/quote-server" --port 0 --access 11111111 --verbose >"$WORK/server.port" 2>"$WORK/server.log" &
SERVER_PID=$!
PORT=""
for _ in $(seq 300); do
  PORT=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' "$WORK/server.port")
  [[ -n "$PORT" ]] && break
  sleep 0.1
done
[[ -n "$PORT" ]] || { cat "$WORK/server.log"; fail "the installed quote-server did not start"; exit 1; }

HOME_DIR="$WORK/home"
mkdir -p "$HOME_DIR"
cat >"$HOME_DIR/settings.reg" <<SETTINGS
CORVANTI-REGISTRY 1
[General]
D Auto Connect=1
S ConnList=127.0.0.1:$PORT==127.0.0.1:$PORT==127.0.0.1:$PORT
D Host Port=$PORT
[Custom Chart]
D Show Volume=1
D Chart Interval=4
D Chart Type=3
SETTINGS
export CORVANTI_HOME="$HOME_DIR"

# count_in_log TEXT: how often the server's log holds TEXT.
count_in_log() { grep -acF -- "$1" "$WORK/server.log"; }

# connect_and_check NAME LOGINS_BEFORE BARS_BEFORE: answers the start's
# connect question with Yes, then waits for the login and for the chart's
# daily bars of 00005, and checks the chart's candles and volume bars on the
# screen (blue down-candles and volume bars, red up-candles).
connect_and_check() {
  local name=$1 logins=$2 bars=$3 wid
  wid=$(timeout 90 xdotool search --sync --onlyvisible --name '^Connection$' 2>/dev/null | head -n 1)
  if [[ -z "$wid" ]]; then
    fail "$name: the connect question did not show"
    return
  fi
  xdotool windowfocus --sync "$wid" key Return
  local n
  for n in $(seq 600); do
    (($(count_in_log "login accepted") > logins)) && (($(count_in_log "history of 00005 D") > bars)) && break
    sleep 0.1
  done
  (($(count_in_log "login accepted") > logins)) || { fail "$name: no login reached the server"; return; }
  (($(count_in_log "history of 00005 D") > bars)) || { fail "$name: the chart asked for no daily bars of 00005"; return; }
  # The bars drawn: a moment for the picture, then a look at the screen.
  local shot="$WORK/$name.png" blue=0 red=0
  for n in $(seq 20); do
    sleep 0.5
    import -window root "$shot" 2>/dev/null || continue
    read -r blue red < <("$CONVERT" "$shot" -format %c histogram:info:- |
      awk '/#0000FF/ { b = $1 } /#FF0000/ { r = $1 } END { printf "%d %d\n", b, r }' | tr -d ':')
    ((blue > 4000 && red > 2000)) && break
  done
  ((blue > 4000 && red > 2000)) ||
    fail "$name: the screen shows no chart of bars ($blue blue and $red red pixels; picture $shot)"
  [[ -n "${CV_INSTALL_TEST_KEEP:-}" ]] && cp "$shot" "$CV_INSTALL_TEST_KEEP/$name.png"
}

# end_terminal PID: as a logout ends it (the workspace is saved).
end_terminal() {
  kill -TERM "$1" 2>/dev/null
  for _ in $(seq 300); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done
  fail "the terminal did not end on SIGTERM"
}

# Under the sanitizers (the CI's build) leaks are looked for, less those of
# the desktop's libraries.
export LSAN_OPTIONS="suppressions=$HERE/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# 1. The installed terminal as the demo starts it: a chart of 00005.
"$PREFIX/bin/Cv32" --demo-chart 00005 >"$WORK/terminal1.log" 2>&1 &
TERMINALS+=($!)
connect_and_check demo 0 0
end_terminal "${TERMINALS[0]}"
wait "${TERMINALS[0]}"
rc=$?
((rc == 0)) || fail "the demo's terminal ended with status $rc: $(tail -20 "$WORK/terminal1.log")"

# 2. The desktop entry's command (the launcher, from the installed folder)
# with no update waiting: the installed terminal starts, and the workspace
# the demo saved brings the chart back.
logins=$(count_in_log "login accepted")
bars=$(count_in_log "history of 00005 D")
"$PREFIX/bin/$EXEC" >"$WORK/launcher.log" 2>&1 || fail "the launcher failed: $(cat "$WORK/launcher.log")"
pid=""
for _ in $(seq 100); do
  pid=$(pgrep -x -f "$PREFIX/bin/Cv32" | head -n 1)
  [[ -n "$pid" ]] && break
  sleep 0.1
done
if [[ -z "$pid" ]]; then
  fail "the launcher started no installed terminal: $(cat "$WORK/launcher.log")"
else
  TERMINALS+=("$pid")
  connect_and_check menu "$logins" "$bars"
  # Named as its program in process lists (pkill Cv32, a desktop's task list).
  comm=$(ps -o comm= -p "$pid")
  [[ "$comm" == Cv32 ]] || fail "the terminal's process is named '$comm', not Cv32"
  end_terminal "$pid"
fi
# The launcher's own words (the terminal it started writes there too).
grep -q '^Cv32Launcher:' "$WORK/launcher.log" && fail "the launcher said: $(grep '^Cv32Launcher:' "$WORK/launcher.log")"

((status)) && { echo "server log: $WORK/server.log"; tail -20 "$WORK/server.log"; }
exit $status

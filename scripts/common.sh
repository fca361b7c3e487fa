# Shared by scripts/run, scripts/test, scripts/bench and scripts/fuzz: install
# what is missing, configure and build into a build folder, time each stage,
# and build and run the fuzz targets.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/${CV_BUILD_SUBDIR:-build}}
# The fuzz targets need clang's libFuzzer: a build folder of their own.
FUZZ_DIR=${FUZZ_DIR:-$ROOT/build-fuzz}
JOBS=${JOBS:-$(nproc)}
export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=1

cv_install_packages() {
  local missing=()
  while read -r pkg; do
    [[ -z "$pkg" || "$pkg" == \#* ]] && continue
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done < "$ROOT/scripts/packages.txt"
  if ((${#missing[@]})); then
    local sudo=""
    [[ $(id -u) -ne 0 ]] && sudo=sudo
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
  fi
  cv_decimal_comma_locale
}

# The tests that prove numbers reach files and the wire the same under any
# locale switch to a decimal-comma locale; make one when none is there.
cv_decimal_comma_locale() {
  locale -a 2>/dev/null | grep -qiE '^(de_DE|fr_FR|ru_RU)\.utf-?8$' && return 0
  local sudo=""
  [[ $(id -u) -ne 0 ]] && sudo=sudo
  echo "Generating the locale de_DE.UTF-8"
  $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8 ||
    echo "warning: could not generate de_DE.UTF-8; the decimal-comma tests will skip" >&2
}

# ---- stage times: cv_stage <name> <command...> runs the command, notes how
# long it took (wall clock, and the CPU-seconds of everything it ran) and
# whether it passed, and returns its status.
CV_STAGES=()
cv_stage() {
  local name=$1; shift
  local t0=$SECONDS status=0 cpu0 cpu1
  cpu0=$(cv_child_cpu)
  echo "== $name"
  "$@" || status=$?
  cpu1=$(cv_child_cpu)
  CV_STAGES+=("$(printf '%-16s %5d s %7d CPU-s%s' "$name" $((SECONDS - t0)) $((cpu1 - cpu0)) \
    "$( ((status)) && echo '  FAILED')")")
  return $status
}

# The CPU-seconds (user + system) of the finished children of this shell
# (the fields cutime and cstime of its /proc stat line, in clock ticks).
cv_child_cpu() {
  local stat
  stat=$(</proc/$$/stat)
  stat=${stat##*) }
  awk -v hz="$(getconf CLK_TCK)" '{ printf "%d\n", ($14 + $15) / hz }' <<<"$stat"
}

cv_print_stages() {
  echo "== stage times"
  local line
  for line in "${CV_STAGES[@]}"; do echo "$line"; done
}

# cv_configure <folder> <build type> [cmake arguments...]
cv_configure() {
  local dir=$1 type=$2; shift 2
  cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
}

# cv_build_folder <folder> [targets...]
cv_build_folder() {
  local dir=$1; shift
  local targets=()
  (($#)) && targets=(--target "$@")
  cmake --build "$dir" --parallel "$JOBS" "${targets[@]}"
}

# The one-call form (scripts/bench): configure and build everything.
cv_build() {
  local type=$1; shift
  cv_stage configure cv_configure "$BUILD_DIR" "$type" "$@"
  cv_stage build cv_build_folder "$BUILD_DIR"
  cv_print_stages
}

# ---- the clang check of the CI: every library without windows (the fuzz
# targets' libraries among them) compiled by clang with warnings as errors,
# so what would stop scripts/fuzz's build stops the CI run. Only compiled:
# -O0, no sanitizers, nothing linked or run.
CLANG_DIR=${CLANG_DIR:-$ROOT/build-clang}
cv_clang_check_configure() {
  cv_configure "$CLANG_DIR" Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS_DEBUG="-O0" -DCMAKE_CXX_FLAGS_DEBUG="-O0" \
    -DCV_WERROR=ON -DCV_BUILD_TESTS=OFF -DCV_BUILD_BENCH=OFF
}
cv_clang_check_build() { cv_build_folder "$CLANG_DIR" cv_logic_libraries; }

# ---- fuzzing

# A clang build of the libraries with libFuzzer's instrumentation and the
# sanitizers, and of the fuzz targets alone.
# -O1 and line tables only: about half the compile time of -O2 -g, and
# findings still name file and line.
cv_fuzz_configure() {
  cv_configure "$FUZZ_DIR" RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
    -DCV_BUILD_FUZZ=ON -DCV_WERROR=ON -DCV_BUILD_TESTS=OFF -DCV_BUILD_BENCH=OFF
}
cv_fuzz_build() { cv_build_folder "$FUZZ_DIR" fuzz_targets; }

# The fuzz targets that are built, by name.
cv_fuzz_targets() {
  local t
  for t in "$FUZZ_DIR"/tests/fuzz/fuzz_*; do
    [[ -x "$t" && -f "$t" ]] && basename "$t"
  done
}

# cv_fuzz_one <seconds> <target>: runs one target from its seed corpus (read
# only, in the repository) and a working corpus it grows in the build
# folder. An input that crashes, leaks, hangs or breaks an invariant is kept
# under $FUZZ_DIR/findings/<target>/ and fails the run.
cv_fuzz_one() {
  local seconds=$1 target=$2
  local work="$FUZZ_DIR/corpus/$target" findings="$FUZZ_DIR/findings/$target"
  local log="$FUZZ_DIR/logs/$target.log"
  mkdir -p "$work" "$findings" "$(dirname "$log")"
  local extra=()
  case $target in
    fuzz_framer | fuzz_dispatch) extra+=(-max_len=32768) ;;
  esac
  # -max_total_time is only looked at between inputs: one input that hangs
  # is cut off by -timeout (a finding), and `timeout` bounds the run whole.
  local status=0
  TZ=Asia/Hong_Kong LC_ALL=C ASAN_OPTIONS=detect_leaks=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    timeout -k 10 $((seconds + 60)) "$FUZZ_DIR/tests/fuzz/$target" \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=512 -malloc_limit_mb=256 \
      -print_final_stats=1 -artifact_prefix="$findings/" "${extra[@]}" \
      "$work" "$ROOT/tests/fuzz/corpus/$target" >"$log" 2>&1 || status=$?
  local runs
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
  if ((status)); then
    # The finding joins the target's corpus in the repository, so every test
    # run replays it from now on (commit it with the mend).
    local f
    for f in "$findings"/*; do
      [[ -f "$f" ]] && cp -n "$f" "$ROOT/tests/fuzz/corpus/$target/" &&
        echo "$target: saved $(basename "$f") into tests/fuzz/corpus/$target/"
    done
    echo "$target: FAILED (status $status); input kept under $findings/, log $log"
    # What went wrong, and where in our sources.
    grep -E 'fuzz invariant|ERROR:|runtime error:|SUMMARY:|^ +#[0-9]+ .*/(src|tests)/[^ ]*:[0-9]+' "$log" | head -20 || true
    return 1
  fi
  echo "$target: ok, ${runs:-?} inputs in $seconds s"
}

# cv_fuzz_run <seconds> <parallel> [targets...]: every target (or those
# named), `parallel` at a time. Fails when any target failed.
cv_fuzz_run() {
  local seconds=$1 parallel=$2; shift 2
  local targets=("$@")
  ((${#targets[@]})) || mapfile -t targets < <(cv_fuzz_targets)
  if ((${#targets[@]} == 0)); then
    echo "no fuzz targets built in $FUZZ_DIR" >&2
    return 1
  fi
  local failed=0 t running=0
  local results="$FUZZ_DIR/logs/results"
  mkdir -p "$results"
  rm -f "$results"/*
  for t in "${targets[@]}"; do
    if [[ ! -x "$FUZZ_DIR/tests/fuzz/$t" ]]; then
      echo "$t: no such fuzz target" >&2
      failed=1
      continue
    fi
    (cv_fuzz_one "$seconds" "$t" >"$results/$t" 2>&1 || touch "$results/$t.failed") &
    running=$((running + 1))
    if ((running >= parallel)); then
      wait -n || true
      running=$((running - 1))
    fi
  done
  wait
  for t in "${targets[@]}"; do
    [[ -f "$results/$t" ]] && cat "$results/$t"
    [[ -f "$results/$t.failed" ]] && failed=1
  done
  return $failed
}

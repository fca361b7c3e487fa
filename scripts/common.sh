# Shared by scripts/run, scripts/test and scripts/bench: install what is
# missing, configure and build into $BUILD_DIR.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/${CV_BUILD_SUBDIR:-build}}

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
}

cv_build() {
  local type=$1; shift
  export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=1
  local t0=$SECONDS
  cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
  local t1=$SECONDS
  cmake --build "$BUILD_DIR" --parallel "$(nproc)"
  local t2=$SECONDS
  echo "configure: $((t1 - t0)) s, build: $((t2 - t1)) s"
}

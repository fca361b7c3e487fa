#!/usr/bin/env bash
# Builds the link fuzz targets with clang (libFuzzer, address and undefined
# behaviour sanitizers) and runs each for a bounded time from a small seed
# corpus. Usage: run_fuzz.sh <clang++> <source root> <work folder> <seconds>
set -euo pipefail
CXX=$1 ROOT=$2 WORK=$3 SECONDS_EACH=$4
mkdir -p "$WORK"
SRC="$ROOT/src/link"
LIB=("$SRC/ports/ring_buffer.cpp" "$SRC/ports/comm_port.cpp" "$SRC/session/link_framer.cpp"
     "$SRC/session/quote_message.cpp" "$SRC/session/record_decoder.cpp" "$SRC/session/quote_session.cpp")
FLAGS=(-std=c++20 -g -O1 -fno-omit-frame-pointer -fsanitize=fuzzer,address,undefined
       -fno-sanitize-recover=undefined -I"$ROOT/src" -I"$ROOT/tests/link")

for target in decoder framer; do
  "$CXX" "${FLAGS[@]}" "$ROOT/tests/link/fuzz/fuzz_$target.cpp" "${LIB[@]}" -lz -o "$WORK/fuzz_$target"
done

# The dispatcher needs the whole data side: the link, the store, the history
# managers, the settings and the platform layer (objects built once, in
# parallel, then linked).
mkdir -p "$WORK/obj"
mapfile -t ALL < <(find "$ROOT/src/link" "$ROOT/src/store" "$ROOT/src/history" "$ROOT/src/settings" \
                        "$ROOT/src/platform" -name '*.cpp' -not -path '*/ui/*' | sort)
OBJS=()
for src in "${ALL[@]}"; do
  obj="$WORK/obj/$(echo "${src#$ROOT/src/}" | tr / _).o"
  OBJS+=("$obj")
  "$CXX" "${FLAGS[@]/-fsanitize=fuzzer,/-fsanitize=fuzzer-no-link,}" -c "$src" -o "$obj" &
  while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do wait -n; done
done
wait
"$CXX" "${FLAGS[@]}" "$ROOT/tests/link/fuzz/fuzz_dispatch.cpp" "${OBJS[@]}" -lz -lpthread -o "$WORK/fuzz_dispatch"

# Seeds written from the documented layouts.
seed() { mkdir -p "$WORK/corpus_$1"; printf "$3" > "$WORK/corpus_$1/$2"; }
seed decoder update '\x65U00012312.5'
seed decoder pair '\x18\x00\x19'
seed decoder data '\x1c  12D005a\x00b\x00c\x00\x18'
seed decoder symbol '\x6e  1200005               0000001000CHEUNG KONG                             HKD 002STOCKTYPE   first*second*003004'
seed decoder news '\x66AB0000000042007HEADLNXheadline*body text'
seed decoder login '\x79HOST12345678015Welcome                                     003000100020003000400050006' 
seed dispatch update '\x65U00000010.5'
seed dispatch time '\x6415032023093005'
seed dispatch history '\x6d   0DT80+ RnCNLe15 C41a2 V190 TX F+ \x00\x6d   0DT!%%+ RnAMAA O3e82 C3f22'
seed dispatch news '\x6f   5NC1678843800 15HKEX  N00005 *23-03-15 09:30 Results\x00\x66xE1678843800  3SRC123F00005*09:30 x'
seed dispatch symbol '\x6e  17H1        HKIDX            900HK MARKET                               03   1HKSE      IN*desc'
seed dispatch text '\x70   1Y00005     text\x00\x1c 300D003abc\x00\x7d   7NAME                4321\x00\x6b  12A0000000042  7HKEX  body'
seed framer raw '\x00\x01\x11\x00\x00\x00\x78\x9c\x73\x74\x02\x00\x00\xc6\x00\x84\x59\x04'
seed framer bodies '\x01\x65U00012312.5\xff\x18\x00\x19\xff\x6aXYZ'

# -max_total_time is only looked at between inputs: one input that hangs is
# cut off by -timeout (a finding), and `timeout` bounds the run as a whole.
status=0
for target in decoder framer dispatch; do
  if ! ASAN_OPTIONS=detect_leaks=1 timeout -k 10 $((SECONDS_EACH + 60)) "$WORK/fuzz_$target" \
      -max_total_time="$SECONDS_EACH" -timeout=10 -max_len=32768 \
      -print_final_stats=1 -artifact_prefix="$WORK/crash_$target-" "$WORK/corpus_$target"; then
    echo "fuzz_$target failed; the input is kept under $WORK/crash_$target-*" >&2
    status=1
  fi
done
exit $status

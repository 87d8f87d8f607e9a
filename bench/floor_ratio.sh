#!/usr/bin/env bash
# mirelta --batch against the floor of the bytes it must move, as ratios, on a code page 932
# diary and on a UTF-8 one (lines = "verbatim") of the same size, for each kind of diary that
# bench/make_diary writes (plain, commas, quoted, short, long, katakana, mixed; all by default).
#   bench/floor_ratio.sh [MEGABYTES=100] [ROUNDS=15] [KIND...]
#   OLD=path/to/other/mirelta bench/floor_ratio.sh ...   # also times another build, alternating
#   OLD=<commit> bench/floor_ratio.sh ...                 # the same, built from that commit first
#   ENCODINGS="utf-8" bench/floor_ratio.sh ...            # one encoding only
# With OLD, both builds must write the same pages, byte for byte (the time fixed), or it stops.
# The floor moves what a run moves, with cat and head: read the diary, write the month page and
# the index page (as large as the run wrote them), sync both, read the month page back.
# Rounds alternate floor, mirelta (and OLD), so all see the same machine; medians are printed.
# Ratios, not times, are the figures to compare between machines.
set -euo pipefail
cd "$(dirname "$0")/.."
megabytes=${1:-100}
rounds=${2:-15}
shift $(($# < 2 ? $# : 2))
kinds=("$@")
[ ${#kinds[@]} -gt 0 ] || kinds=(plain commas quoted short long katakana mixed)
build=${BUILD:-build}
[ -x "$build/app/mirelta" ] && [ -x "$build/bench/make_diary" ] || scripts/build.sh "$build" >/dev/null
mirelta=$(realpath "$build/app/mirelta")
work=$(mktemp -d "${TMPDIR:-/tmp}/mirelta-floor.XXXXXX")
trap 'rm -rf "$work"' EXIT
old=
if [ -n "${OLD:-}" ] && [ -f "$OLD" ]; then
  old=$(realpath "$OLD")
elif [ -n "${OLD:-}" ]; then
  # A commit: its program built alone, with the build type of this tree, in a worktree of its own.
  commit=$(git rev-parse --verify "$OLD^{commit}")
  git worktree add --detach "$work/old-tree" "$commit" >/dev/null 2>&1
  trap 'git worktree remove --force "$work/old-tree" >/dev/null 2>&1; rm -rf "$work"' EXIT
  launcher=$(command -v ccache || true)
  cmake -S "$work/old-tree" -B "$work/old-build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    ${launcher:+-DCMAKE_CXX_COMPILER_LAUNCHER=$launcher} \
    -DMIRELTA_TESTS=OFF -DMIRELTA_BENCHMARKS=OFF -DMIRELTA_PACKAGING=OFF >/dev/null
  cmake --build "$work/old-build" --target mirelta >/dev/null
  old=$work/old-build/app/mirelta
  echo "OLD: $(git log -1 --format='%h %s' "$commit")"
fi

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
seconds() {  # "wall processor" seconds of the command's whole process, its output dropped
  local TIMEFORMAT='%3R %3U %3S' times
  times=$( { time "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }; } 2>&1) || exit 1
  awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }' <<<"$times"
}
column() { awk -v c="$1" '{ print $c }'; }
peak() { /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -1; }

# The pages of a run as hashes, with the time they show fixed.
pages() { (SOURCE_DATE_EPOCH=1796000000 TZ=UTC "$1" --batch >/dev/null 2>&1 && sha256sum index.html ./*_1.html); }

measure() {  # measure ENCODING KIND
  local folder=$work/$1-$2
  "$build/bench/make_diary" "$folder" "$megabytes" 1 "$1" "$2"
  cd "$folder"
  "$mirelta" --batch >/dev/null 2>&1
  if [ -n "$old" ] && [ "$(pages "$mirelta")" != "$(pages "$old")" ]; then
    echo "$1 $2: the pages differ from OLD's" >&2
    exit 1
  fi
  local diary month index
  diary=$(stat -c %s mirelta.txt)
  month=$(stat -c %s ./*_1.html)
  index=$(stat -c %s index.html)
  # The month page is larger than the diary: the rest of it comes from /dev/zero, which costs
  # less than any file read, so the floor stays a floor.
  cat >floor.sh <<EOF
rm -f floor_month floor_index
cat mirelta.txt >floor_month
head -c $((month > diary ? month - diary : 0)) /dev/zero >>floor_month
head -c $index /dev/zero >floor_index
sync floor_month floor_index
cat floor_month >/dev/null
EOF
  : >floor.t; : >new.t; : >old.t
  for round in $(seq "$rounds"); do
    seconds sh floor.sh >>floor.t
    # The two builds take turns at going first, so neither always follows the floor's writes.
    if [ -n "$old" ] && [ $((round % 2)) -eq 0 ]; then
      seconds "$old" --batch >>old.t
      seconds "$mirelta" --batch >>new.t
    else
      seconds "$mirelta" --batch >>new.t
      [ -z "$old" ] || seconds "$old" --batch >>old.t
    fi
  done
  local floor new kb
  floor=$(column 1 <floor.t | median)
  new=$(column 1 <new.t | median)
  kb=$(peak "$mirelta" --batch)
  printf '%-6s %-8s diary %d MB, pages %d + %d MB, %d rounds, load %s: floor %.3f s, mirelta %.3f s = %.2fx the floor (processor %.3f s against %.3f s)' \
    "$1" "$2" $((diary / 1000000)) $((month / 1000000)) $((index / 1000000)) "$rounds" \
    "$(cut -d' ' -f1 /proc/loadavg)" "$floor" "$new" \
    "$(awk -v a="$new" -v b="$floor" 'BEGIN { print a / b }')" \
    "$(column 2 <new.t | median)" "$(column 2 <floor.t | median)"
  if [ -n "$old" ]; then
    local before
    before=$(column 1 <old.t | median)
    printf ', OLD %.3f s = %.2fx the floor (mirelta/OLD %.2f, processor time %.2f)' "$before" \
      "$(awk -v a="$before" -v b="$floor" 'BEGIN { print a / b }')" \
      "$(awk -v a="$new" -v b="$before" 'BEGIN { print a / b }')" \
      "$(awk -v a="$(column 2 <new.t | median)" -v b="$(column 2 <old.t | median)" 'BEGIN { print a / b }')"
  fi
  printf ', peak memory %.1f MiB\n' "$(awk -v kb="$kb" 'BEGIN { print kb / 1024 }')"
  cd - >/dev/null
  rm -rf "$folder"
}

for kind in "${kinds[@]}"; do
  for encoding in ${ENCODINGS:-cp932 utf-8}; do
    measure "$encoding" "$kind"
  done
done

# Sourced by the command-line test scripts: `check DESCRIPTION COMMAND...` runs one check and
# counts it; `finish` prints "N passed, M failed" and fails when a check did; `need` fails the
# script at once when a tool it uses is missing (a test never passes by skipping).
# The command line's own messages are English here; locale_test.sh tries both languages.
export LANG=C.UTF-8
unset LC_ALL LC_MESSAGES
failures=0
checks=0
check() {  # check DESCRIPTION COMMAND...
  checks=$((checks + 1))
  if ! "${@:2}"; then
    echo "FAILED: $1"
    failures=$((failures + 1))
  fi
}
need() {  # need COMMAND DEBIAN-PACKAGE [PYTHON-MODULE]
  if ! command -v "$1" >/dev/null || { [ $# -gt 2 ] && ! "$1" -c "import $3" 2>/dev/null; }; then
    echo "FAILED: ${3:-$1} is missing: install the Debian package $2 (scripts/setup.sh installs it)"
    exit 1
  fi
}
finish() {
  echo "$((checks - failures)) passed, $failures failed"
  test "$failures" -eq 0
}

# Scratch space and started processes: `work` is a fresh folder, removed when the script exits;
# each process id added to `pids` (`COMMAND & pids+=($!)`) is ended with SIGTERM before that and
# waited for. A script with more to undo defines `on_exit`, which runs first.
work=$(mktemp -d)
pids=()
cleanup() {
  if declare -F on_exit >/dev/null; then on_exit; fi
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

# eventually COMMAND...: runs COMMAND until it succeeds, ten times a second; fails after 60 s (or
# `eventually_seconds`), a guard against a hang rather than a time the test expects.
eventually() {
  local deadline=$((SECONDS + ${eventually_seconds:-60}))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

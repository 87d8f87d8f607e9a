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

# Sourced by the command-line test scripts: `check DESCRIPTION COMMAND...` runs one check and
# counts it; `finish` prints "N passed, M failed" and fails when a check did.
failures=0
checks=0
check() {  # check DESCRIPTION COMMAND...
  checks=$((checks + 1))
  if ! "${@:2}"; then
    echo "FAILED: $1"
    failures=$((failures + 1))
  fi
}
finish() {
  echo "$((checks - failures)) passed, $failures failed"
  test "$failures" -eq 0
}

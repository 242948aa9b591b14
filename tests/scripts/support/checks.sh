# The checks the end-to-end scripts share; sourced by them. A script counts its
# failures in `failures` and ends with `exit $((failures > 0))`.
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# expect STATUS PATTERN -- command...: the command (at most a minute, no input) ends with
# STATUS and says something matching PATTERN; a refusal (status 2) says it in one line.
expect() {
  local want=$1 pattern=$2
  shift 3
  local out status
  out=$(timeout 60 "$@" 2>&1 </dev/null)
  status=$?
  if [[ $status -ne $want ]] || ! grep -qE "$pattern" <<<"$out" || [[ $want -eq 2 && $(wc -l <<<"$out") -ne 1 ]]; then
    fail "$* gave status $status (wanted $want) and said: $out"
  fi
}

# Waits up to $2 seconds for the command $1 to succeed (by the clock: a check that takes a while
# itself, such as reading a screenshot, does not stretch the wait).
wait_for() {
  local condition=$1 deadline=$((SECONDS + $2))
  while true; do
    if eval "$condition"; then return 0; fi
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

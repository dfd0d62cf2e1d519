#!/usr/bin/env bash
# tst_tracer_reruns.sh TOOL: runs TOOL (scripts/tracer-reruns) on CTest logs written here, one
# case a folder, and compares the tests it picks for a second run and its exit status.
set -uo pipefail
tool=${1:?the tracer-reruns script}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

passed='Totals: 12 passed, 0 failed, 1 skipped, 0 blacklisted, 4321ms'
tracer='==4242==LeakSanitizer has encountered a fatal error.
==4242==HINT: For debugging, keep in mind that LeakSanitizer will do the whole process
==4242==HINT: LeakSanitizer does not work under ptrace (strace, gdb, etc)
Tracer caught signal 11: addr=0x0 pc=0x55 sp=0x7f'

# section NUMBER NAME OUTPUT STATUS: one test's part of LastTest.log, as CTest writes it.
section() {
  printf '%s/9 Testing: %s\n%s/9 Test: %s\nCommand: "/b/tst_%s"\nDirectory: /b\n"%s" start time: Dec 16 13:50 UTC\n' \
    "$1" "$2" "$1" "$2" "$2" "$2"
  printf 'Output:\n----------------------------------------------------------\n%s\n<end of output>\n' "$3"
  printf 'Test time =   1.00 sec\n----------------------------------------------------------\n%s\n' "$4"
  printf '"%s" end time: Dec 16 13:51 UTC\n"%s" time elapsed: 00:00:01\n' "$2" "$2"
  printf -- '----------------------------------------------------------\n\n'
}

# check CASE EXPECTED_STATUS EXPECTED_NAMES: runs the tool on the case's folder.
check() {
  local seen status
  seen=$("$tool" "$work/$1" 2>"$work/$1.err")
  status=$?
  seen=$(paste -sd' ' <<<"$seen")
  if [ "$status" != "$2" ] || [ "$seen" != "$3" ]; then
    echo "FAIL: $1: exit $status, picked '$seen'; expected exit $2, picked '$3'"
    sed 's/^/    /' "$work/$1.err"
    failures=$((failures + 1))
  else
    echo "PASS: $1"
  fi
}

# write_case CASE FAILED_LIST: the case's folder; its LastTest.log is read from stdin.
write_case() {
  mkdir -p "$work/$1/Testing/Temporary"
  cat > "$work/$1/Testing/Temporary/LastTest.log"
  printf '%b' "$2" > "$work/$1/Testing/Temporary/LastTestsFailed.log"
}

# Every case passed; only the tracer crashed at exit: run once more. A test whose name begins
# another's ("core" and "core_state") is read from its own section.
{
  section 1 core_state "$passed" 'Test Passed.'
  section 2 core "$passed
$tracer" 'Test Failed.'
} | write_case "tracer only" '2:core'
check "tracer only" 0 "core"

# A case failed and the tracer crashed too (the count of failed tests equals the count of tracer
# crashes in the log): the failure stands.
{
  section 1 clients "FAIL!  : ClientsTest::silence() Compared values are not the same
Totals: 11 passed, 1 failed, 0 skipped, 0 blacklisted, 900ms
$tracer" 'Test Failed.'
} | write_case "a case failed" '1:clients\n'
check "a case failed" 1 ""

# A leak found, or another sanitizer's report, beside the tracer's crash: it stands.
{
  section 1 documents "$passed
==4242==ERROR: LeakSanitizer: detected memory leaks
SUMMARY: AddressSanitizer: 64 byte(s) leaked in 1 allocation(s).
$tracer" 'Test Failed.'
} | write_case "a leak" '1:documents\n'
check "a leak" 1 ""
{
  section 1 office "/src/Reader.cpp:12:5: runtime error: signed integer overflow
$passed
$tracer" 'Test Failed.'
} | write_case "undefined behaviour" '1:office\n'
check "undefined behaviour" 1 ""

# The program crashed before its last case, or ran out of time: no totals, it stands.
{
  section 1 jobs_page "QWARN  : JobsPageTest::cardTaps() something
Received signal 11
$tracer" 'Test Failed.'
} | write_case "no totals" '1:jobs_page\n'
check "no totals" 1 ""

# Two failed: one only through the tracer, one timed out. Only the first qualifies, and the
# run fails.
{
  section 1 courses "$passed
$tracer" 'Test Failed.'
  section 2 admin "$passed" '***Timeout'
} | write_case "one of two" '1:courses\n2:admin\n'
check "one of two" 1 "courses"

# Two, both through the tracer alone: both run once more.
{
  section 1 courses "$passed
$tracer" 'Test Failed.'
  section 2 admin "$passed
$tracer" 'Test Failed.'
} | write_case "both" '1:courses\n2:admin'
check "both" 0 "courses admin"

[ "$failures" -eq 0 ]

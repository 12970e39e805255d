#!/usr/bin/env bash
# Feeds velmora-query --batch COUNT queries (dates, rejections and junk in
# turn) on two threads and on one, and checks one answer per line, the same
# from both. Under the sanitizer build, a leak or
# any other report fails the run through the exit code.
set -euo pipefail
program="$1"
count="$2"
queries="$(awk -v n="$count" 'BEGIN {
  for (i = 0; i < n; i++) {
    kind = i % 4
    if (kind == 0) printf "%d\t%d\t%d\t%d\n", 1901 + i % 150, 1 + i % 12, 1 + i % 28, i % 24
    else if (kind == 1) printf "%d\t2\t29\t0\n", 1901 + 4 * (i % 37) + 1
    else if (kind == 2) printf "x%d\t1\t1\t0\n", i
    else printf "%d\t%d\n", i, i
  }
}')"
answers="$(printf '%s\n' "$queries" | "$program" --batch --jobs 2)"
# One thread answers the same bytes in the same order.
[ "$(printf '%s\n' "$queries" | "$program" --batch --jobs 1)" = "$answers" ] ||
  { echo "--jobs 1 and --jobs 2 differ" >&2; exit 1; }
lines="$(printf '%s\n' "$answers" | wc -l)"
results="$(printf '%s\n' "$answers" | grep -c '^查询结果：' || true)"
[ "$lines" -eq "$count" ] || { echo "expected $count answers, got $lines" >&2; exit 1; }
[ "$results" -eq $((count / 4)) ] || { echo "expected $((count / 4)) results, got $results" >&2; exit 1; }
echo "$count queries answered, $results results"

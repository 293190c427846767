#!/usr/bin/env bash
# The zolmo executable end to end: a new project stored and read back, and files that are
# not documents refused with exit code 1 (never a crash).
set -u
zolmo="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$zolmo" --new "$dir/a.zmo" --imperial > "$dir/new.txt" || fail "--new exited $?"
grep -q "imperial project" "$dir/new.txt" || fail "--new did not report the project"
"$zolmo" --dump "$dir/a.zmo" > "$dir/dump.txt" || fail "--dump exited $?"
grep -q "records (10):" "$dir/dump.txt" || fail "the dump does not list the ten records"
grep -q "display units 4 accuracy 5" "$dir/dump.txt" || fail "imperial units not read back"
grep -q "^views (" "$dir/dump.txt" || fail "the dump does not list the views"
grep -q "^drawings (" "$dir/dump.txt" || fail "the dump does not list the drawings"
"$zolmo" > /dev/null || fail "the default run exited $?"

size=$(stat -c %s "$dir/a.zmo")
for n in 0 1 8 20 $((size / 2)) $((size - 1)); do
  head -c "$n" "$dir/a.zmo" > "$dir/cut.zmo"
  "$zolmo" --dump "$dir/cut.zmo" > /dev/null 2>&1
  rc=$?
  [ "$rc" -eq 1 ] || fail "a file cut to $n bytes gave exit code $rc"
done
echo "not a document" > "$dir/text.zmo"
for f in "$dir/text.zmo" "$dir/missing.zmo" "$dir"; do
  "$zolmo" --dump "$f" > /dev/null 2>&1
  rc=$?
  [ "$rc" -eq 1 ] || fail "$f gave exit code $rc"
done
"$zolmo" --bogus > /dev/null 2>&1
[ $? -eq 2 ] || fail "an unknown argument does not give the usage"
echo "main job: all checks passed"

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
grep -q "records (11):" "$dir/dump.txt" || fail "the dump does not list the ten records and the default types"
grep -q "display units 4 accuracy 5" "$dir/dump.txt" || fail "imperial units not read back"
grep -q "styles: 20 colours, 10 line styles, 4 materials, pens at 6 scales" "$dir/dump.txt" ||
  fail "the dump does not show the default style tables"
grep -q "style of category -2000011 pen 2 colour -49 line style -1 material -11" "$dir/dump.txt" ||
  fail "the dump does not show the style of Walls"
grep -q "default types: 0 of 22 set" "$dir/dump.txt" || fail "the dump does not show the default types"
grep -q "owner family: none" "$dir/dump.txt" || fail "the dump does not show the owner family"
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
